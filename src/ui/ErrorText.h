// ErrorText.h: the text and title of the error dialog.
#pragma once

#include <string>

// Message with a full stop appended when it does not end in one: the report's text where no
// dialog is shown.
std::string ErrorMessageText(const std::string& Message);

// ErrorMessageText, an empty line, and the two lines that explain OK and Cancel.
std::string ErrorDialogText(const std::string& Message);

// File name of an executable path without directory and extension; "Error" when that is empty.
std::string ErrorDialogTitle(const std::string& ExecutablePath);

// Message cut to at most MaxBytes at a UTF-8 character boundary, with "…" appended when cut, so
// that a pasted megabyte of text cannot make the dialog outgrow the screen.
std::string ShortenForDialog(const std::string& Message, std::size_t MaxBytes);
