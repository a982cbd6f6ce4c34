// Main of the tests through a real X server: the server and its window
// manager come up before the application object, which then runs on them as
// the program does on a desktop. Without Xvfb every test skips, saying so.
#include "platform/ui/Application.h"
#include "platform/ui/ProgramFont.h"
#include "platform/ui/SystemTranslations.h"
#include "tests/xserver/TesteX.h"

#include <gtest/gtest.h>
#include <memory>

// On a real X server Qt asks the session's message bus about the desktop;
// the bus library keeps what it allocated for that for the whole process.
// Read by the leak checker of the sanitizer build, unused otherwise.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<kvd_teste::TServidorX> servidor;
    if (!::testing::GTEST_FLAG(list_tests)) {
        servidor = std::make_unique<kvd_teste::TServidorX>();
        kvd_teste::TesteX::servidor = servidor.get();
    }
    if (servidor && servidor->Pronto()) {
        qputenv("DISPLAY", servidor->Tela().toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qunsetenv("WAYLAND_DISPLAY");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int rc = 0;
    {
        KvdApplication app(argc, argv);
        UseProgramFont();
        LoadSystemTranslations();
        rc = RUN_ALL_TESTS();
    }
    kvd_teste::TesteX::servidor = nullptr;
    return rc;
}
