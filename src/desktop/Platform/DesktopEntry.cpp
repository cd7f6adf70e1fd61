/*
 * Turns the text of a desktop entry into an application description, and that into the command
 * lines that start it. load and parseStart bound the input and end in parse, which collects the
 * group's keys into a map, picks the localized name and splits Exec. An Exec value passes two
 * layers of escapes in a fixed order: the one common to all values, then the command line's
 * quoting. Field codes stay in exec_ until commandLines replaces them.
 */
#include "Platform/DesktopEntry.hpp"

#include "Foundation/FileIO.hpp"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

namespace korvane {
namespace {

// Strips '\r' too, so that files with CRLF line ends read like the others; blank text gives an
// empty string.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The escapes every value may hold. Other backslash sequences stay for the command line's own
// quoting rules.
std::string unescapedValue(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out.push_back(value[i]);
            continue;
        }
        switch (const char next = value[++i]) {
        case 's':
            out.push_back(' ');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case '\\':
            out.push_back('\\');
            break;
        // Both characters are kept, so \" reaches splitCommandLine intact. Four backslashes in a
        // quoted Exec argument become two here and one there.
        default:
            out.push_back('\\');
            out.push_back(next);
        }
    }
    return out;
}

// The keys of the "[Desktop Entry]" group, localized variants ("Name[de]") included.
std::map<std::string, std::string> desktopEntryGroup(const std::string& text) {
    std::map<std::string, std::string> keys;
    std::istringstream lines(text);
    std::string line;
    bool inGroup = false;
    while (std::getline(lines, line)) {
        line = trimmed(line);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            if (inGroup) {
                break; // only the first group describes the application
            }
            // A different group ahead of the wanted one leaves this false, so its keys are skipped
            // and the search goes on.
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inGroup || equals == std::string::npos) {
            continue;
        }
        // Splitting at the first '=' lets a value hold more of them, as in "Exec=env A=1 app".
        // Trimming comes before unescaping, so a space written as \s at either end survives.
        // emplace keeps the first of duplicate keys.
        keys.emplace(trimmed(line.substr(0, equals)), unescapedValue(trimmed(line.substr(equals + 1))));
    }
    return keys;
}

// Splits a command line at spaces; double quotes group an argument, inside them a backslash
// escapes '"', '`', '$' and '\'. nullopt for an unterminated quote.
std::optional<std::vector<std::string>> splitCommandLine(const std::string& exec) {
    std::vector<std::string> arguments;
    std::string current;
    // Tells an empty quoted argument from none at all: app "" x splits into three arguments, the
    // second empty, while two spaces in a row add nothing.
    bool hasArgument = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (c == ' ' || c == '\t') {
            if (hasArgument) {
                arguments.push_back(current);
            }
            current.clear();
            hasArgument = false;
            continue;
        }
        hasArgument = true;
        // Quotes may open in the middle of an argument: a"b c"d becomes the single argument ab cd.
        if (c != '"') {
            current.push_back(c);
            continue;
        }
        bool closed = false;
        // Shares i with the outer loop and stops on the closing quote, which the outer ++i then
        // steps over.
        for (++i; i < exec.size(); ++i) {
            if (exec[i] == '"') {
                closed = true;
                break;
            }
            if (exec[i] == '\\' && i + 1 < exec.size() &&
                std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
                // Skips the backslash, so the push below takes the escaped character; before other
                // characters the backslash itself is kept.
                ++i;
            }
            current.push_back(exec[i]);
        }
        if (!closed) {
            return std::nullopt;
        }
    }
    if (hasArgument) {
        arguments.push_back(current);
    }
    // A missing or blank Exec ends here, so the exec_ of a parsed entry has at least one element,
    // the program.
    if (arguments.empty()) {
        return std::nullopt;
    }
    return arguments;
}

// A value of type string list: items end with ';' (the last one may omit it).
std::vector<std::string> listValue(const std::string& value) {
    std::vector<std::string> items;
    std::string item;
    for (const char c : value) {
        if (c == ';') {
            if (!item.empty()) {
                items.push_back(trimmed(item));
            }
            item.clear();
        } else {
            item.push_back(c);
        }
    }
    // Picks up a last item without its ';': "a;b" and "a;b;" both give a and b.
    if (!trimmed(item).empty()) {
        items.push_back(trimmed(item));
    }
    return items;
}

// The forms of a locale "lang_COUNTRY.ENCODING@MODIFIER" that a localized key may name, best
// first: lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang. The encoding never counts.
std::vector<std::string> localeForms(std::string locale) {
    std::string modifier;
    if (const auto at = locale.find('@'); at != std::string::npos) {
        // Keeps the '@', so it can be appended to a form directly. "de_DE.UTF-8@euro" leaves
        // "@euro" here and "de_DE" in locale, giving de_DE@euro, de_DE, de@euro and de.
        modifier = locale.substr(at);
        locale.erase(at);
    }
    if (const auto dot = locale.find('.'); dot != std::string::npos) {
        locale.erase(dot);
    }
    // These name the untranslated messages, so no variant is tried and localizedValue falls back
    // to the plain key.
    if (locale.empty() || locale == "C" || locale == "POSIX") {
        return {};
    }
    std::vector<std::string> forms;
    const auto underscore = locale.find('_');
    // Without a '_' the position is npos and substr takes the whole text, so "de" gives the one
    // form "de".
    const std::string language = locale.substr(0, underscore);
    if (underscore != std::string::npos) {
        if (!modifier.empty()) {
            forms.push_back(locale + modifier);
        }
        forms.push_back(locale);
    }
    if (!modifier.empty()) {
        forms.push_back(language + modifier);
    }
    forms.push_back(language);
    return forms;
}

// The value of `key` for `locale`: the best matching localized variant, else the plain value.
std::string localizedValue(const std::map<std::string, std::string>& keys, const std::string& key,
                           const std::string& locale) {
    for (const std::string& form : localeForms(locale)) {
        if (const auto it = keys.find(key + "[" + form + "]"); it != keys.end()) {
            return it->second;
        }
    }
    const auto it = keys.find(key);
    return it == keys.end() ? std::string() : it->second;
}

// Looks inside arguments as well, so "--file=%f" counts just like a bare "%f".
bool mentions(const std::vector<std::string>& exec, std::initializer_list<std::string_view> codes) {
    return std::any_of(exec.begin(), exec.end(), [&](const std::string& argument) {
        return std::any_of(codes.begin(), codes.end(),
                           [&](std::string_view code) { return argument.find(code) != std::string::npos; });
    });
}

} // namespace

std::string DesktopEntry::messagesLocale() {
    // The first of these that is set decides, as for every other program's messages.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // A variable that is set but empty is passed over, and the next one is tried.
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

std::optional<DesktopEntry> DesktopEntry::load(const std::filesystem::path& path) {
    std::string text;
    try {
        // One byte more than the bound lets parseStart tell a longer file from one of exactly
        // maxBytes.
        text = readFileStart(path, maxBytes + 1);
    } catch (const FileError&) {
        return std::nullopt;
    }
    return parseStart(std::move(text), path);
}

std::optional<DesktopEntry> DesktopEntry::parseStart(std::string text,
                                                     const std::filesystem::path& location) {
    if (text.size() > maxBytes) {
        // Cut at the bound: the line it falls in is left out whole, never read half.
        text.resize(maxBytes);
        // Keeps everything up to and including the last line break. Without one, npos + 1 wraps to
        // 0 and the whole text goes, so parse finds no Type and answers nullopt.
        text.erase(std::min(text.size(), text.rfind('\n') + 1));
    }
    return parse(text, location);
}

std::optional<DesktopEntry> DesktopEntry::parse(const std::string& text,
                                                const std::filesystem::path& location,
                                                const std::string& locale) {
    const auto keys = desktopEntryGroup(text);
    // An absent key reads as an empty string, so text without the group fails the Type check
    // below.
    const auto value = [&](const char* key) {
        const auto it = keys.find(key);
        return it == keys.end() ? std::string() : it->second;
    };
    if (value("Type") != "Application") {
        return std::nullopt;
    }
    auto exec = splitCommandLine(value("Exec"));
    if (!exec) {
        return std::nullopt;
    }
    DesktopEntry entry;
    entry.location_ = location;
    entry.name_ = localizedValue(keys, "Name", locale);
    entry.icon_ = value("Icon");
    entry.startupWMClass_ = value("StartupWMClass");
    entry.terminal_ = value("Terminal") == "true";
    entry.hidden_ = value("Hidden") == "true";
    entry.mimeTypes_ = listValue(value("MimeType"));
    entry.exec_ = std::move(*exec);
    return entry;
}

// stem drops only the last extension: "org.example.Editor.desktop" gives "org.example.Editor".
std::string DesktopEntry::identifier() const {
    return location_.stem().string();
}

std::optional<std::vector<std::vector<std::string>>>
DesktopEntry::commandLines(const std::vector<Url>& urls) const {
    const bool takesUrls = mentions(exec_, {"%u", "%U"});
    const bool takesFiles = mentions(exec_, {"%f", "%F"});
    // The capital codes stand for a whole list; without either, each command line carries at most
    // one document.
    const bool oneAtATime = !mentions(exec_, {"%F", "%U"});

    // A program that takes file names gets local paths; links it cannot take are left out.
    std::vector<std::string> documents;
    for (const auto& url : urls) {
        // Checked first, so a program that reads URLs is given them for local files too.
        if (takesUrls) {
            documents.push_back(url.absoluteString());
        } else if (takesFiles && url.isFileUrl()) {
            documents.push_back(url.path());
        }
    }
    // Nothing asked for still starts the program, but documents that were all left out do not.
    // With "%f", a file and a web link together open just the file.
    if (!urls.empty() && documents.empty()) {
        return std::nullopt;
    }

    const auto expand = [&](const std::vector<std::string>& given) {
        std::vector<std::string> line;
        for (const auto& argument : exec_) {
            // Only a code that is a whole argument can become several arguments, or none when
            // there are no documents.
            if (argument == "%F" || argument == "%U") {
                line.insert(line.end(), given.begin(), given.end());
                continue;
            }
            if (argument == "%i") {
                if (!icon_.empty()) {
                    line.insert(line.end(), {"--icon", icon_});
                }
                continue;
            }
            std::string text;
            // Literal text or "%%" clears this and so keeps the argument. Without documents "%u"
            // disappears, while "--open=%u" stays as "--open=".
            bool onlyCodes = true;
            for (std::size_t i = 0; i < argument.size(); ++i) {
                // A '%' at the very end starts no code and is copied as text.
                if (argument[i] != '%' || i + 1 == argument.size()) {
                    text.push_back(argument[i]);
                    onlyCodes = false;
                    continue;
                }
                switch (argument[++i]) {
                case 'f':
                case 'u':
                case 'F':
                case 'U':
                    text += given.empty() ? std::string() : given.front();
                    break;
                case 'c':
                    text += name_;
                    break;
                case 'k':
                    text += location_.string();
                    break;
                case '%':
                    text.push_back('%');
                    onlyCodes = false;
                    break;
                default:
                    break; // deprecated codes expand to nothing
                }
            }
            // A code with nothing to stand for leaves no empty argument behind.
            if (!(onlyCodes && text.empty())) {
                line.push_back(std::move(text));
            }
        }
        return line;
    };

    std::vector<std::vector<std::string>> lines;
    // For files a and b, "view %f" gives the two lines {view, a} and {view, b}, and "view %F" the
    // single line {view, a, b}. With no documents the other branch still yields one line, which
    // starts the program on its own.
    if (oneAtATime && documents.size() > 1) {
        for (const auto& document : documents) {
            lines.push_back(expand({document}));
        }
    } else {
        lines.push_back(expand(documents));
    }
    return lines;
}

} // namespace korvane
