// ErrorText.h: the text and title of the error dialog.
#pragma once

#include <string>

// message with a full stop appended when it does not end in one: the report's text where no
// dialog is shown.
std::string errorMessageText(const std::string& message);

// errorMessageText, an empty line, and the two lines that explain OK and Cancel.
std::string errorDialogText(const std::string& message);

// File name of an executable path without directory and extension; "Error" when that is empty.
std::string errorDialogTitle(const std::string& executablePath);

// message cut to at most maxBytes at a UTF-8 character boundary, with "…" appended when cut, so
// that a pasted megabyte of text cannot make the dialog outgrow the screen.
std::string shortenForDialog(const std::string& message, std::size_t maxBytes);
