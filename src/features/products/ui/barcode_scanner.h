#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace verallo {

class SoftDialog;

// The barcode scanner page of the desktop: this computer has no camera to read codes with, so the page
// takes the code from a USB scanner (which types it like a keyboard, then Enter) or from the keyboard. It
// closes with the code, blanks around it removed, or with no value ("Cancelar", a tap outside, an empty
// field).
SoftDialog* openBarcodeScanner(QWidget* context);

// The same, awaited: the code read or typed, or none.
QCoro::Task<std::optional<QString>> scanBarcode(QWidget* context);

} // namespace verallo
