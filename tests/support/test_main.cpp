// Shared main of every test program: the program's application object (with its
// exception boundary and the program's font) on the offscreen platform unless the
// caller chose another one, and a responder that fails any message box a test did
// not expect, so no real dialog ever waits for a user.
#include "platform/ui/Application.h"
#include "platform/ui/ProgramFont.h"
#include "tests/support/DialogResponder.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    KvdApplication app(argc, argv);
    // Windows are measured and drawn with the font the program runs with.
    UseProgramFont();
    ScriptedDialogs unexpected;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
