#pragma once
// A responder that answers every box with its default button and cancels every
// file and folder dialog, writing each box's caption and text to the standard
// error. It lets the real executable run unattended (a scripted trial, a test
// that starts the program as a process) where nobody could press a button.
#include "platform/ui/Dialogs.h"

class TDefaultAnswers : public DialogResponder {
public:
    int Answer(const DialogRequest& request) override;
    std::optional<QString> AnswerFile(const FileDialogRequest& request) override;
};

// The environment variable that makes the program block install it.
inline constexpr const char* kDefaultAnswersVariable = "KVD_RESPOSTAS_PADRAO";
