#pragma once
// Scripted answers for message boxes and file dialogs. A test queues the boxes it
// expects, in order, with their answers; each box shown is recorded. A box nobody
// expected fails the test (and is answered Cancel), and so does an expected box
// that never came.
#include "platform/ui/Dialogs.h"

#include <QString>
#include <deque>
#include <optional>
#include <vector>

class ScriptedDialogs : public DialogResponder {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // The next box must contain textSubstring; it is answered with answer.
    ScriptedDialogs& Expect(const QString& textSubstring, int answer);
    // The next box, whatever its text, is answered with answer.
    ScriptedDialogs& ExpectAny(int answer);
    // The next file or folder dialog returns path (nothing: cancelled).
    ScriptedDialogs& ExpectFile(std::optional<QString> path);

    const std::vector<DialogRequest>& Shown() const { return shown_; }
    const std::vector<FileDialogRequest>& FilesShown() const { return filesShown_; }
    // The texts of the boxes shown, in order.
    QStringList Texts() const;
    // Boxes still expected.
    std::size_t Pending() const { return boxes_.size() + files_.size(); }
    // Drops what is still expected (for a test that checks it stopped early).
    void Clear();

    int Answer(const DialogRequest& request) override;
    std::optional<QString> AnswerFile(const FileDialogRequest& request) override;

private:
    struct Expected {
        std::optional<QString> text;
        int answer;
    };
    DialogResponder* previous_;
    std::deque<Expected> boxes_;
    std::deque<std::optional<QString>> files_;
    std::vector<DialogRequest> shown_;
    std::vector<FileDialogRequest> filesShown_;
};
