#pragma once
// The application object and the exception boundary. No exception may cross Qt's
// event loop: the application's notify, and every other event boundary through
// HandleException or Guarded, turns it into an error box, as the old framework
// did; EAbort unwinds silently.
#include <QApplication>
#include <QString>
#include <exception>
#include <memory>
#include <utility>

class TTeclasAntecipadas;

// Also where the window system's keys come in: keys typed ahead of a box or
// modal window go to it (TTeclasAntecipadas), for the whole program.
class KvdApplication : public QApplication {
public:
    KvdApplication(int& argc, char** argv);
    ~KvdApplication() override;
    bool notify(QObject* receiver, QEvent* event) override;
    // Keys of the window system held until a window can take them.
    int TeclasRetidas() const;
    TTeclasAntecipadas* Teclas() const { return teclas_.get(); }

private:
    std::unique_ptr<TTeclasAntecipadas> teclas_;
};

// Shows the exception's message in an error box (OK, error icon) captioned with the
// application title; EAbort shows nothing. A full stop is added to a message that
// ends in a letter or digit, as the framework's exception display did.
void HandleException(const std::exception& e);
// Same, for the exception being handled inside a catch block (any type).
void HandleCurrentException();
// The text HandleException shows for e (empty for EAbort).
QString ExceptionDisplayText(const std::exception& e);

// Runs f; any exception ends at this boundary (see HandleException).
template <class F>
void Guarded(F&& f)
{
    try {
        std::forward<F>(f)();
    } catch (...) {
        HandleCurrentException();
    }
}

// Lets pending events run (paint, input, timers), as long loops do.
void ProcessMessages();

// The application's title, captioning its error boxes and ShowMessage; "KVD" until set.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);
