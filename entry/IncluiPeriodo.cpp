#include "entry/IncluiPeriodo.h"

#include "app/udmKWS.h"
#include "entry/DataReajuste.h"
#include "entry/IncorporaComunicado.h"
#include "entry/IncorporaDados.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWidget>
#include <cmath>
#include <memory>

namespace {

// The flags of an inclusion are down again however it ends.
class InclusaoEmCurso {
public:
    InclusaoEmCurso() = default;
    ~InclusaoEmCurso()
    {
        NovoComunicado = false;
        IncorporandoComunicado = QStringLiteral("N");
    }
    InclusaoEmCurso(const InclusaoEmCurso&) = delete;
    InclusaoEmCurso& operator=(const InclusaoEmCurso&) = delete;
};

// "31 de Janeiro de 2004", as the period list shows a date.
QString TextoPeriodo(TDateTime data)
{
    int ano = 0, mes = 0, dia = 0;
    DecodeDate(data, ano, mes, dia);
    QString nome = FormatSettings().LongMonthNames.value(mes - 1);
    if (!nome.isEmpty())
        nome[0] = nome[0].toUpper();
    return QStringLiteral("%1 de %2 de %3").arg(dia).arg(nome).arg(ano);
}

// The combo item holding the sequence, -1 when none does.
int IndiceSequencia(const QComboBox* combo, int sequencia)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).trimmed() == QString::number(sequencia))
            return i;
    return -1;
}

// The width PreencheComboSequencia aligns the sequences to.
int LarguraCombo(const QComboBox* combo)
{
    return combo->lineEdit() ? combo->lineEdit()->maxLength() : combo->property("MaxLength").toInt();
}

// Selects the sequence by its value (the last item when it is not listed).
void MostraSequencia(QComboBox* combo, int sequencia)
{
    const int i = IndiceSequencia(combo, sequencia);
    combo->setCurrentIndex(i >= 0 ? i : combo->count() - 1);
}

}  // namespace

int ProximaSequenciaComunicado(const QString& codigo, double data)
{
    return dmKWS->ProximaSequenciaComunicado(codigo, data);
}

int IncluiPeriodo(TQuadroInclusao& quadro)
{
    // 1. The date.
    std::unique_ptr<TfrmDataReajuste> frmData;
    TDateTime data = 0;
    bool confirmado = false;
    if (quadro.PedeData) {
        confirmado = quadro.PedeData(data);
    } else {
        frmData = std::make_unique<TfrmDataReajuste>(quadro.janela);
        confirmado = frmData->ShowForm(data);
    }
    if (!confirmado)
        return 0;
    data = std::floor(data);

    // 2. Another communication of that date only on request.
    dmKWS->AbreComunicadosData(quadro.codigo, data);
    if (!dmKWS->qryComunicado->IsEmpty() &&
        MessageDlg(QStringLiteral("Já existe comunicado para esta data. Inclui um novo comunicado?"), mtInformation,
                   {mbYes, mbNo}) != mrYes)
        return 0;

    // 3, 4. Whether it is filled from another communication.
    const InclusaoEmCurso emCurso;
    NovoComunicado = true;
    IncorporandoComunicado = QStringLiteral("N");
    std::unique_ptr<TfrmIncorporaDados> frmOrigem;
    QString familia;
    bool origemPedida = false;
    if (MessageDlg(QStringLiteral("Incorpora os dados de outro comunicado existente ?"), mtInformation,
                   {mbYes, mbNo}) == mrYes) {
        origemPedida = true;
        bool copia = false;
        if (quadro.PedeOrigem) {
            copia = quadro.PedeOrigem(familia);
        } else {
            frmOrigem = std::make_unique<TfrmIncorporaDados>(quadro.codigo, quadro.janela);
            copia = frmOrigem->ShowForm();
            familia = frmOrigem->Versao();
        }
        if (copia) {
            if (quadro.DefineVersaoOrigem)
                quadro.DefineVersaoOrigem(familia);
            IncorporandoComunicado = QStringLiteral("S");
        }
    }

    // 5. The grid on screen belongs to the communication still current: a
    // failed save keeps it, and nothing is created.
    const BusyCursorGuard ocupado;
    dmKWS->AbreComunicadosData(quadro.codigo, data);
    if (quadro.GravaQuadro && !quadro.GravaQuadro()) {
        // The source choice rebuilt the shared date list; the frame's own comes back.
        if (origemPedida && quadro.CarregaPeriodos)
            quadro.CarregaPeriodos();
        return 0;
    }

    // 6, 7. The communication itself, numbered after the highest sequence of
    // its date (of any layout: they share the key).
    int sequencia = 0;
    try {
        TTransaction transacao(*dmKWS->adoconKWS);
        const int nova = ProximaSequenciaComunicado(quadro.codigo, data);
        {
            const QSignalBlocker bloqueio(quadro.cbsequencia);
            dmKWS->PreencheComboSequencia(quadro.cbsequencia, true);
            quadro.cbsequencia->addItem(TdmKWS::AlinhaDireita(LarguraCombo(quadro.cbsequencia), QString::number(nova)));
            quadro.cbsequencia->setCurrentIndex(quadro.cbsequencia->count() - 1);
        }
        TTable* tbl = dmKWS->tblComunicado;
        tbl->Close();
        tbl->Open();
        tbl->Append();
        try {
            tbl->FieldByName(QStringLiteral("NR_REGS_OPER")).SetAsString(quadro.codigo);
            tbl->FieldByName(QStringLiteral("DT_INIC_VIGN")).SetAsDateTime(data);
            tbl->FieldByName(QStringLiteral("SEQ_COMUNICADO")).SetAsInteger(nova);
            tbl->FieldByName(QStringLiteral("VERSAO_KVD")).SetAsString(VersaoSistema);
            tbl->FieldByName(QStringLiteral("IN_TRANSMITIDO")).SetAsBoolean(false);
            tbl->Post();
        } catch (...) {
            tbl->Cancel();
            throw;
        }
        tbl->Close();
        transacao.Commit();
        sequencia = nova;
    } catch (const Exception&) {
        // 8.
        MessageDlg(QStringLiteral("Não foi possivel gravar o comunicado"), mtError, {mbOK});
    }
    if (sequencia != 0) {
        try {
            dmKWS->ObtemUltimaVigencia(quadro.codigo);
        } catch (const Exception&) {
            // Only the latest date is looked up here, and the chosen one
            // becomes current below all the same.
        }
        if (quadro.MarcaInclusao)
            quadro.MarcaInclusao(sequencia);
    }

    // 9, 10.
    if (quadro.CarregaPeriodos)
        quadro.CarregaPeriodos();
    DataComunicado = data;
    if (sequencia != 0 && IncorporandoComunicado == QLatin1String("S"))
        IncorporaComunicado(quadro.codigo, sequencia, familia);
    NovoComunicado = false;
    IncorporandoComunicado = QStringLiteral("N");

    // 11. The frame shows the new communication.
    if (quadro.CarregaQuadro)
        quadro.CarregaQuadro();
    if (quadro.cbxPeriodo) {
        const QSignalBlocker bloqueio(quadro.cbxPeriodo);
        const int i = quadro.cbxPeriodo->findText(TextoPeriodo(data), Qt::MatchFixedString);
        if (i >= 0)
            quadro.cbxPeriodo->setCurrentIndex(i);
    }
    dmKWS->AbreComunicadosData(quadro.codigo, data);
    {
        const QSignalBlocker bloqueio(quadro.cbsequencia);
        dmKWS->PreencheComboSequencia(quadro.cbsequencia, true);
        if (sequencia != 0)
            MostraSequencia(quadro.cbsequencia, sequencia);
    }

    // 12.
    TQuery* periodos = dmKWS->qrySelPeriodoReajuste;
    if (quadro.cbxPeriodo && quadro.cbxPeriodo->currentIndex() >= 0 && !periodos->SQL().isEmpty()) {
        periodos->Close();
        periodos->Open();
        if (quadro.gbxPeriodo)
            quadro.gbxPeriodo->setEnabled(!periodos->IsEmpty());
    }
    if (quadro.LembraSequencia)
        quadro.LembraSequencia(quadro.cbsequencia->currentIndex() + 1);
    return sequencia;
}
