#pragma once

// Button ids the prompts answer with, and the message-box flags and task-dialog values callers pass;
// the numbers are the ones the rest of the system compares with.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;

// Message-box flags: a button set in the low four bits, an icon in the next four.
constexpr int MB_OK = 0x00;
constexpr int MB_OKCANCEL = 0x01;
constexpr int MB_ABORTRETRYIGNORE = 0x02;
constexpr int MB_YESNOCANCEL = 0x03;
constexpr int MB_YESNO = 0x04;
constexpr int MB_RETRYCANCEL = 0x05;
constexpr int MB_ICONHAND = 0x10;
constexpr int MB_ICONERROR = MB_ICONHAND;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONEXCLAMATION = 0x30;
constexpr int MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr int MB_ICONASTERISK = 0x40;
constexpr int MB_ICONINFORMATION = MB_ICONASTERISK;

// Task-dialog common buttons (combined as bits) and icon ids.
constexpr int TDCBF_OK_BUTTON = 0x01;
constexpr int TDCBF_YES_BUTTON = 0x02;
constexpr int TDCBF_NO_BUTTON = 0x04;
constexpr int TDCBF_CANCEL_BUTTON = 0x08;
constexpr int TDCBF_RETRY_BUTTON = 0x10;
constexpr int TDCBF_CLOSE_BUTTON = 0x20;
constexpr int TaskIconInformation = 81;
constexpr int TaskIconWarning = 84;
constexpr int TaskIconQuestion = 99;
