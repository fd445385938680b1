// ErrorReport.h: how the report of an escaped error reaches the user: the log, and the modal
// dialog or, where none can be shown, standard output.
#pragma once

#include <string>

class TForm;

// One line with the message on the diagnostic log, then the stack that raised it.
void logError(const std::string& message) noexcept;

// The message alone on standard output, for a report with no dialog to show it.
void printError(const std::string& message);

enum class ReportAnswer {
    Ok,
    // Cancel, Escape or the close button.
    Cancel,
    // closeErrorDialog ended it: nobody answered.
    Closed,
};

// Shows the message in the modal error dialog over parent (null: no parent) and waits for the
// answer. The title is the executable's name.
ReportAnswer runErrorDialog(TForm* parent, const std::string& message);

// Ends the open dialog's wait with ReportAnswer::Closed; nothing when none is open.
void closeErrorDialog() noexcept;
