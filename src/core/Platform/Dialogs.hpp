#pragma once

#include "Foundation/Url.hpp"

#include <optional>
#include <string>
#include <vector>

namespace korvane {

// The kinds of file an open panel lets the user choose.
enum class ChoosableFileType { application, pngImage, jpegImage, tiffImage, icnsImage };

// What an open panel asks for.
struct OpenPanelRequest {
    // The folder it opens in first.
    enum class StartFolder { lastUsed, applications };

    std::string title;
    // The confirm button's title.
    std::string prompt;
    std::vector<ChoosableFileType> allowedTypes;
    bool allowsMultipleSelection = false;
    bool canChooseDirectories = false;
    bool canChooseFiles = true;
    StartFolder startFolder = StartFolder::lastUsed;
};

// A modal alert that holds one text field.
struct TextFieldAlert {
    std::string messageText;
    // The first button confirms; every other one cancels.
    std::vector<std::string> buttons;
    std::string fieldText;
    // The field's size in points.
    double fieldWidth = 240;
    double fieldHeight = 24;
};

// An alert that only informs: its message in bold, the informative text below, and "OK".
struct MessageAlert {
    std::string messageText;
    std::string informativeText;

    bool operator==(const MessageAlert&) const = default;
};

// Dialogs and the system's alert sound. Each modal dialog returns only once the user has closed
// it.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows the alert and returns at once: it stays on screen until the user closes it, so that
    // whatever told it (a save, a menu action) never waits on the user.
    virtual void showAlert(const MessageAlert& alert) = 0;
    // The chosen files, in the panel's order; nullopt when the user cancelled.
    virtual std::optional<std::vector<Url>> runOpenPanel(const OpenPanelRequest& request) = 0;
    // The field's text exactly as typed when the first button closed the alert; nullopt for any
    // other button.
    virtual std::optional<std::string> runTextFieldAlert(const TextFieldAlert& alert) = 0;
    virtual void beep() = 0;
};

} // namespace korvane
