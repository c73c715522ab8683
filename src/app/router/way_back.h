#pragma once

class QEvent;
class QWidget;

namespace verallo {

class Router;

// The way back from a page: closes `screen` when it is the page shown and a page lies below it, else opens
// the start ("/inicio", which the redirect turns into the sign-in while nobody is signed in). `router` is
// the one showing the screen; when null, the nearest router among its ancestors. Nothing without a router.
void goBackFrom(QWidget* screen, Router* router = nullptr);

// Whether `event` asks to go back (Escape, the back key, the mouse's back button).
bool isBackRequest(const QEvent* event);

} // namespace verallo
