/*
 * Keeps exceptions from leaving Qt's event dispatch: notify catches any of them, and
 * HandleCurrentException rethrows the active one to sort it into a std::exception, shown through
 * ExceptionDisplayText, or any other type, shown as a fixed message. The title lives in a dynamic
 * property of the application object.
 */
#include "platform/ui/Application.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TeclasAntecipadas.h"

#include <QCoreApplication>
#include <QVariant>

namespace {

const char* const kTitleProperty = "kvd.applicationTitle";

void ShowError(const QString& text)
{
    if (text.isEmpty())
        return;
    MessageBox(text, ApplicationTitle(), MB_OK | MB_ICONERROR);
}

} // namespace

KvdApplication::KvdApplication(int& argc, char** argv)
    : QApplication(argc, argv), teclas_(std::make_unique<TTeclasAntecipadas>())
{
}

KvdApplication::~KvdApplication() = default;

int KvdApplication::TeclasRetidas() const
{
    return teclas_ ? teclas_->Retidas() : 0;
}

bool KvdApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleCurrentException();
    }
    return false;
}

QString ExceptionDisplayText(const std::exception& e)
{
    if (dynamic_cast<const EAbort*>(&e))
        return QString();
    QString text;
    if (const auto* ours = dynamic_cast<const Exception*>(&e))
        text = ours->Message();
    else
        text = QString::fromUtf8(e.what());
    // Adds a full stop when the last character's code is above '.', so 'Falhou' becomes 'Falhou.'
    // while text ending in '.', ')' or '!' stays as it is.
    if (!text.isEmpty() && text.back() > u'.')
        text += u'.';
    return text;
}

void HandleException(const std::exception& e)
{
    ShowError(ExceptionDisplayText(e));
}

void HandleCurrentException()
{
    try {
        // Rethrows the exception in flight, so this must run inside a catch block; outside one the
        // program terminates.
        throw;
    } catch (const std::exception& e) {
        HandleException(e);
    } catch (...) {
        ShowError(QStringLiteral("Erro inesperado."));
    }
}

void ProcessMessages()
{
    QCoreApplication::processEvents();
}

QString ApplicationTitle()
{
    if (qApp) {
        const QVariant v = qApp->property(kTitleProperty);
        if (v.isValid())
            return v.toString();
    }
    return QStringLiteral("KVD");
}

void SetApplicationTitle(const QString& title)
{
    if (qApp)
        qApp->setProperty(kTitleProperty, title);
}
