#pragma once

#include <QCoroTask>

#include <memory>

class QWidget;

namespace verallo {

// The program: creates the application object, runs the start-up sequence and the event loop.
int runApplication(int argc, char** argv);

// The start-up sequence. Returns once the UI has been started; nothing waits for it.
QCoro::Task<> appMain();

// The one screen of a build without backend configuration.
std::unique_ptr<QWidget> makeNotConfiguredWindow();

} // namespace verallo
