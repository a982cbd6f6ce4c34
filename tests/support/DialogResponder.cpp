/*
 * Implements the scripted responder. The constructor installs the object as the dialog responder
 * and keeps the one it replaced, and the destructor puts that one back before it reports what is
 * still queued; nested objects therefore have to end in the reverse order of their creation.
 * Answer and AnswerFile take entries from the front of the queues that Expect, ExpectAny and
 * ExpectFile fill at the back. Every request is recorded before it is checked, so a box that fails
 * the test still shows up in Shown and Texts.
 */
#include "tests/support/DialogResponder.h"

#include <gtest/gtest.h>

#include <QStringList>

ScriptedDialogs::ScriptedDialogs() : previous_(SetDialogResponder(this)) {}

ScriptedDialogs::~ScriptedDialogs()
{
    SetDialogResponder(previous_);
    // Each leftover box is reported on its own; one queued by ExpectAny appears as "<any>".
    for (const Expected& e : boxes_)
        ADD_FAILURE() << "Expected box never shown: \"" << e.text.value_or(QStringLiteral("<any>")).toStdString()
                      << "\"";
    if (!files_.empty())
        ADD_FAILURE() << files_.size() << " expected file dialog(s) never shown";
}

ScriptedDialogs& ScriptedDialogs::Expect(const QString& textSubstring, int answer)
{
    boxes_.push_back({textSubstring, answer});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectAny(int answer)
{
    boxes_.push_back({std::nullopt, answer});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectFile(std::optional<QString> path)
{
    files_.push_back(std::move(path));
    return *this;
}

// Built from shown_, so boxes nobody expected are listed too.
QStringList ScriptedDialogs::Texts() const
{
    QStringList out;
    for (const DialogRequest& r : shown_)
        out << r.text;
    return out;
}

// Only the expectations go; what was already shown stays readable, and the destructor then reports
// nothing.
void ScriptedDialogs::Clear()
{
    boxes_.clear();
    files_.clear();
}

int ScriptedDialogs::Answer(const DialogRequest& request)
{
    shown_.push_back(request);
    // With nothing queued the box is answered mrCancel.
    if (boxes_.empty()) {
        ADD_FAILURE() << "Unexpected box \"" << request.caption.toStdString() << "\": \""
                      << request.text.toStdString() << "\"";
        return mrCancel;
    }
    // A copy, because the front entry is popped before its answer is returned.
    const Expected e = boxes_.front();
    boxes_.pop_front();
    // A mismatch fails the test but still consumes the entry and returns its answer, so the
    // expectations behind it stay in step.
    if (e.text && !request.text.contains(*e.text))
        ADD_FAILURE() << "Expected a box containing \"" << e.text->toStdString() << "\", got \""
                      << request.text.toStdString() << "\"";
    return e.answer;
}

std::optional<QString> ScriptedDialogs::AnswerFile(const FileDialogRequest& request)
{
    filesShown_.push_back(request);
    if (files_.empty()) {
        ADD_FAILURE() << "Unexpected file dialog \"" << request.caption.toStdString() << "\"";
        return std::nullopt;
    }
    // ExpectFile(std::nullopt) scripts a cancel: nullopt is returned as for an unexpected dialog,
    // but without a failure; ExpectFile("/tmp/a") returns "/tmp/a".
    const bool chosen = files_.front().has_value();
    const QString path = files_.front().value_or(QString());
    files_.pop_front();
    if (!chosen)
        return std::nullopt;
    return path;
}
