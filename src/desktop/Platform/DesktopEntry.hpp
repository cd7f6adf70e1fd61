#pragma once

#include "Foundation/Url.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// An application as the Linux desktop names it: a desktop entry file ("org.example.Editor.desktop")
// with the application's name, icon and command line. Plays the part a bundle plays elsewhere.
class DesktopEntry {
public:
    // The most of a file that is read: the application's own group comes first and is a few
    // kilobytes even with every translation; whatever lies past this is never read.
    static constexpr std::size_t maxBytes = 128 * 1024;

    // The entry in that file, from its first maxBytes; nullopt unless it is a readable entry of
    // type Application whose command line can be read.
    static std::optional<DesktopEntry> load(const std::filesystem::path& path);
    // The same from the first maxBytes + 1 bytes of the file at `location`, read elsewhere.
    static std::optional<DesktopEntry> parseStart(std::string text, const std::filesystem::path& location);
    // The same from the file's text; `location` is where the file lives. Localized keys are read
    // for `locale` ("de_DE.UTF-8").
    static std::optional<DesktopEntry> parse(const std::string& text, const std::filesystem::path& location,
                                             const std::string& locale = messagesLocale());
    // The locale the user reads messages in, from LC_ALL, LC_MESSAGES or LANG; empty when unset.
    static std::string messagesLocale();

    // The desktop file ID: the file's name without ".desktop".
    std::string identifier() const;
    // The application's name in the user's language: the best localized Name, else Name.
    const std::string& name() const { return name_; }
    // An icon theme name or an absolute file path; empty when the entry names none.
    const std::string& icon() const { return icon_; }
    bool runsInTerminal() const { return terminal_; }
    // The WM_CLASS its windows carry, when the entry says; empty otherwise.
    const std::string& startupWMClass() const { return startupWMClass_; }
    // The Exec line split into arguments, field codes unexpanded.
    const std::vector<std::string>& commandLine() const { return exec_; }
    // Entries marked hidden count as deleted.
    bool isHidden() const { return hidden_; }
    const std::filesystem::path& location() const { return location_; }
    // The MIME types and URL schemes ("x-scheme-handler/NAME") the application says it opens.
    const std::vector<std::string>& mimeTypes() const { return mimeTypes_; }

    // The programs and arguments that start the application with `urls`: one command line, or
    // one per document when the application takes a single document at a time. nullopt when
    // the application takes no documents of that kind. Arguments go to the program as they are,
    // never through a shell.
    std::optional<std::vector<std::vector<std::string>>> commandLines(const std::vector<Url>& urls) const;

    bool operator==(const DesktopEntry&) const = default;

private:
    DesktopEntry() = default;

    std::filesystem::path location_;
    std::string name_;
    std::string icon_;
    std::string startupWMClass_;
    bool terminal_ = false;
    bool hidden_ = false;
    std::vector<std::string> mimeTypes_;
    std::vector<std::string> exec_; // the Exec line split into unquoted arguments
};

} // namespace korvane
