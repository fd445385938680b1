// ErrorText.cpp: the text and title of the error dialog.
#include "ErrorText.h"

std::string errorMessageText(const std::string& message) {
    std::string m = message;
    if (!m.empty() && m.back() != '.')
        m += '.';
    return m;
}

std::string errorDialogText(const std::string& message) {
    return errorMessageText(message) +
           "\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.";
}

std::string errorDialogTitle(const std::string& executablePath) {
    std::string name = executablePath.substr(executablePath.find_last_of('/') + 1);
    // Only the last extension goes, as a file name like "tapwright.bin" would lose ".bin".
    if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name.empty() ? "Error" : name;
}

std::string shortenForDialog(const std::string& message, std::size_t maxBytes) {
    if (message.size() <= maxBytes)
        return message;
    std::size_t cut = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of a character.
    while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80)
        --cut;
    return message.substr(0, cut) + "\u2026";
}
