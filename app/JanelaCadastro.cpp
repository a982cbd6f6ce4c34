#include "app/JanelaCadastro.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Botao.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

#include <QLabel>
#include <QPushButton>
#include <exception>

void CriaBotoesCadastro(TForm& janela, QPushButton*& btnConfirma, QPushButton*& btnCancela, int x, int y)
{
    const QString confirma = QStringLiteral("Confirmar"), cancela = QStringLiteral("Cancelar");
    btnConfirma = CriaBotao(&janela, "btnConfirma", confirma, confirma, QRect(x, y, 88, 25));
    btnCancela = CriaBotao(&janela, "btnCancela", cancela, cancela, QRect(x + 92, y, 88, 25));
    janela.SetCancelButton(btnCancela);
}

QLabel* CriaRotuloCadastro(QWidget* pai, const char* nome, const QString& texto, int x, int y, QWidget* campo)
{
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setGeometry(x, y, 200, 16);
    l->setBuddy(campo);
    return l;
}

TResultadoGravacao GravaEmTransacao(TConnection& con, TDataSet& dados, const QString& mensagem,
                                    const std::function<void()>& grava, const std::function<void()>& rele,
                                    const std::function<bool()>& prepara)
{
    bool gravado = false;
    try {
        if (prepara && !prepara())
            return TResultadoGravacao::Desistiu;
        TTransaction transacao(con);
        try {
            grava();
            gravado = true;
            transacao.Commit();
        } catch (...) {
            // The pending row goes too: left in the dataset it would be posted
            // by whoever touches it next, outside any transaction.
            if (dados.InEditMode())
                dados.Cancel();
            throw;
        }
    } catch (const std::exception&) {
        if (gravado && rele) {
            try {
                rele();
            } catch (const std::exception&) {
                // The re-read closes the dataset before it opens it, so even
                // when the opening fails the row the file did not keep is gone
                // and nothing unsaved is shown. Its failure comes from the
                // same broken file as the first one, which the box below
                // already reports; a second box would say nothing more.
            }
        }
        MessageDlg(mensagem, mtError, {mbOK});
        return TResultadoGravacao::Falhou;
    }
    return TResultadoGravacao::Gravado;
}
