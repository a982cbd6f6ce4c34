/*
 * Answers requests without showing anything: each box is echoed to standard error and given its
 * default result, and each file request is cancelled.
 */
#include "platform/ui/DefaultAnswers.h"

#include <cstdio>

int TDefaultAnswers::Answer(const DialogRequest& request)
{
    std::fprintf(stderr, "[%s] %s\n", request.caption.toUtf8().constData(),
                 DisplayText(request.text).toUtf8().constData());
    std::fflush(stderr);
    // Zero means no default was set; the first button, or OK when there are none, answers instead.
    if (request.defaultResult != 0)
        return request.defaultResult;
    return request.buttons.empty() ? mrOk : request.buttons.front().result;
}

std::optional<QString> TDefaultAnswers::AnswerFile(const FileDialogRequest& request)
{
    std::fprintf(stderr, "[%s] (cancelado)\n", request.caption.toUtf8().constData());
    std::fflush(stderr);
    return std::nullopt;
}
