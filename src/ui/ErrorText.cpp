// ErrorText.cpp: the text and title of the error dialog.
#include "ErrorText.h"

std::string ErrorMessageText(const std::string& Message) {
    std::string m = Message;
    if (!m.empty() && m.back() != '.')
        m += '.';
    return m;
}

std::string ErrorDialogText(const std::string& Message) {
    return ErrorMessageText(Message) +
           "\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.";
}

std::string ErrorDialogTitle(const std::string& ExecutablePath) {
    std::string name = ExecutablePath.substr(ExecutablePath.find_last_of('/') + 1);
    // Only the last extension goes, as a file name like "tapwright.bin" would lose ".bin".
    if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name.empty() ? "Error" : name;
}

std::string ShortenForDialog(const std::string& Message, std::size_t MaxBytes) {
    if (Message.size() <= MaxBytes)
        return Message;
    std::size_t cut = MaxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of a character.
    while (cut > 0 && (static_cast<unsigned char>(Message[cut]) & 0xC0) == 0x80)
        --cut;
    return Message.substr(0, cut) + "\u2026";
}
