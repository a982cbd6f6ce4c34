/*
 * Lets the user pick a communication by date (cbxPeriodo) and sequence (cbsequencia), then a plan
 * (dblPlano), and edit that plan's adjustment rows in the grid stgContrato, one row per contract,
 * with the current row's justification typed in the memo mmJustif. Loading runs CarregaQuadro,
 * then ConfiguraGrade, then CarregaGrade, which reopens the periods, sequences and plans and reads
 * the rows through ReajustesPlano::Le; saving runs GravaQuadro, then GravaGrade, then
 * ReajustesPlano::Grava. A change of date, sequence or plan first checks and saves the rows under
 * the old key, then loads under the new one. Row and cell checks are left to RegrasContrato, whose
 * answers (cells to set, a message, where focus goes) are applied here, and key and navigation
 * events go to the TTeclasContrato unit. The carregando_ flag marks grid changes made by code so
 * validation ignores them, and gravadas_ holds the key and cell-store version of the last load or
 * save so an untouched grid is not written again.
 */
#include "entry/Quadro6.h"

#include "app/UtilKWS.h"
#include "app/Utilitarios.h"
#include "app/udmKWS.h"
#include "entry/CopiaItensDespesa.h"
#include "entry/ExtStrGdUtil.h"
#include "entry/ReajustesPlano.h"
#include "entry/IncluiPeriodo.h"
#include "entry/ItensDespesaComunicado30.h"
#include "entry/Plano.h"
#include "entry/TeclasContrato.h"
#include "grid/ExtGrid.h"
#include "grid/GridCombo.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Memory.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/TeclasAntecipadas.h"

#include <QScopedValueRollback>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QFontDatabase>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

namespace Regras = RegrasContrato;

namespace {

// Communications whose version text compares at or above this one get the editable layout;
// LayoutAtual compares the strings as text, so "2.5.1" falls to the older, consult-only layout and
// "3.1.0" to the current one.
const QString kVersaoAtual = QStringLiteral("3.0.0");

// One entry per grid column, indexed by the column constants (colContrato, colPercentual and the
// rest); ConfiguraGrade picks the width by layout and writes the header into row 0.
struct ColunaGrade {
    int larguraAtual;
    int larguraAnterior;
    // Header text in UTF-16, where "\r" breaks the line in the multi-line header cells; row 0 is
    // 56 pixels tall to hold up to four such lines.
    const char16_t* cabecalho;
};

// Width from "3.0.0" on, width below it, header text; -1 hides the column.
const ColunaGrade kColunas[TfraContratoColetivo::NumColunas] = {
    {10, 10, u""},
    {-1, -1, u"Plano"},
    {-1, -1, u"Nº Reg. Plano"},
    {128, 128, u"Nº do Contrato \rou Apólice"},
    {95, 90, u"Modalidade\rde\rContratação"},
    {61, 61, u"Mês/Ano\rInício\rPeríodo de\rAplicação"},
    {61, 61, u"Mês/Ano\rFinal\rPeríodo de\rAplicação"},
    {61, 61, u"Mês/Ano\rInício\rPeríodo de\rAnálise"},
    {61, 61, u"Mês/Ano\rFinal\rPeríodo de\rAnálise"},
    {58, 58, u"Percentual\rde\rReajuste"},
    {74, 74, u"Nº de\rBeneficiários"},
    {57, 57, u"UF do \r Contrato"},
    {110, 110, u"Dispersão dos\rbeneficiários"},
    {200, 200, u"Característica\r do Reajuste"},
    {110, 110, u"Reajuste é \rLinear ?"},
    {115, 115, u"Alteração de Franquia/\rCo-participação"},
    {110, 110, u"Percentual de\rreajuste acrescido\rde co-participação e\rfranquia"},
    {146, 146, u"Código do Plano\rna Operadora"},
    {-1, -1, u""},
};

// Replaces the header of colFranquia for older-layout communications; ConfiguraGrade writes it
// after the table's headers, so it wins.
const QString kCabecalhoFranquiaAnterior = QStringLiteral("Introduçao Franquia/\rCo-participação");

// Tool tips show the system's "\r" as line breaks.
QString Dica(const QString& texto)
{
    // A copy is taken because the parameter is const and QString::replace works in place.
    QString s = texto;
    return s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Builds the label shown in cbxPeriodo: a date that decodes to day 5, month 3 gives "5 de <third
// long month name> de <year>", with the name's first letter made upper case. LongMonthNames is
// zero-based, hence mes - 1; value() yields an empty name for an index out of range, and the
// isEmpty check skips the capital.
QString DiaMesAno(TDateTime data)
{
    int ano = 0, mes = 0, dia = 0;
    DecodeDate(data, ano, mes, dia);
    QString nome = FormatSettings().LongMonthNames.value(mes - 1);
    if (!nome.isEmpty())
        nome[0] = nome[0].toUpper();
    return QStringLiteral("%1 de %2 de %3").arg(dia).arg(nome).arg(ano);
}

// Every focus change made by code goes through this check, since a disabled or hidden widget
// cannot take the focus.
bool PodeFocar(QWidget* w)
{
    return w->isEnabled() && w->isVisible();
}

// A narrow button whose caption runs upwards in two columns, one per line of
// its text, in the small fixed-pitch font of the system (the OEM terminal
// font of height 8 stood there).
class TBotaoVertical : public QToolButton {
public:
    // The caption is painted here, not by the style: it is kept apart from the
    // button's text, which the style would lay across the narrow button.
    TBotaoVertical(const QStringList& linhas, QWidget* parent) : QToolButton(parent), linhas_(linhas)
    {
        // The caption is painted rather than kept as the button's text, so the joined lines are
        // given to accessibility tools here.
        setAccessibleName(linhas.join(QLatin1Char(' ')));
        QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setPixelSize(8);
        setFont(f);
        // Narrow and tall: once the caption is turned a quarter turn, the 87 pixels run along its
        // lines and the 30 pixels across them.
        setFixedSize(30, 87);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        // Text and icon are cleared so the style draws only the button's frame and bevel; the
        // caption goes on top below.
        opt.text.clear();
        opt.icon = QIcon();
        p.drawComplexControl(QStyle::CC_ToolButton, opt);
        const QStringList& linhas = linhas_;
        p.setFont(font());
        // The pen follows the enabled state, so a disabled button shows a greyed caption.
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        // Turned a quarter to the left: the lines, one under the other, become
        // columns from left to right, each read from bottom to top.
        p.translate(0, height());
        p.rotate(-90);
        // After the rotation, x runs up the button and y runs to the right, so the area's width is
        // the button's height (87) and its height is the width (30).
        const QRect area(0, 0, height(), width());
        const int alturaLinha = QFontMetrics(font()).height();
        // Centres the block of lines across the button: with two lines of height 10, topo = (30 -
        // 20) / 2 = 5, so the columns sit at y 5 and 15.
        const int topo = (area.height() - alturaLinha * int(linhas.size())) / 2;
        for (int i = 0; i < linhas.size(); ++i)
            p.drawText(QRect(0, topo + i * alturaLinha, area.width(), alturaLinha), Qt::AlignCenter, linhas[i]);
    }

private:
    // One painted column per entry, in the order given to the constructor.
    QStringList linhas_;
};

}  // namespace

// The key unit gets a reference to this frame when the member is built, before any widget exists;
// it must not touch widgets until events start to arrive.
TfraContratoColetivo::TfraContratoColetivo(QWidget* parent)
    : TfraModeloQuadroCadastro(parent), teclas_(std::make_unique<TTeclasContrato>(*this))
{
    setObjectName(QStringLiteral("fraContratoColetivo"));
    gbxPeriodo->setTitle(QStringLiteral("Data:"));
    // The period group box's row: the widgets made below are inserted into it.
    auto* linha = qobject_cast<QHBoxLayout*>(gbxPeriodo->layout());

    // Labels get an object name matching their member, like every widget made here.
    auto rotulo = [](QWidget* pai, const char* nome, const QString& texto) {
        auto* l = new QLabel(texto, pai);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    // Auto-raised tool buttons with a standard icon from this frame's style and a tooltip.
    auto botao = [this](QWidget* pai, const char* nome, QStyle::StandardPixmap icone, const QString& dica) {
        auto* b = new QToolButton(pai);
        b->setObjectName(QString::fromLatin1(nome));
        b->setIcon(style()->standardIcon(icone));
        b->setToolTip(dica);
        b->setAutoRaise(true);
        return b;
    };

    btnIncluiPeriodo->setToolTip(QStringLiteral("Incluir nova data de comunicado"));
    btnEditaPeriodo->setToolTip(QStringLiteral("Abre Comunicado para alteração"));

    Label5 = rotulo(gbxPeriodo, "Label5", QStringLiteral("Comunicado Nº"));
    cbsequencia = new QComboBox(gbxPeriodo);
    cbsequencia->setObjectName(QStringLiteral("cbsequencia"));
    cbsequencia->setEditable(false);
    // The sequences are right-aligned with blanks: room for four digits and the arrow.
    cbsequencia->setFixedWidth(80);
    cbsequencia->setProperty("MaxLength", 4);
    Label3 = rotulo(gbxPeriodo, "Label3", QStringLiteral("Nome do Plano"));
    dblPlano = new QComboBox(gbxPeriodo);
    dblPlano->setObjectName(QStringLiteral("dblPlano"));
    dblPlano->setEditable(false);
    dblPlano->setMinimumWidth(200);
    btnAdicionaPlano = botao(gbxPeriodo, "btnAdicionaPlano", QStyle::SP_FileDialogNewFolder,
                             QStringLiteral("Incluir novo Plano"));
    btnAdicionaPlano->setFixedSize(21, 21);
    btnEditaPlano = botao(gbxPeriodo, "btnEditaPlano", QStyle::SP_FileDialogDetailedView,
                          QStringLiteral("Alterar identificação do Plano"));
    // Stays disabled until CarregaGrade finds a chosen plan.
    btnEditaPlano->setEnabled(false);
    lblRegistro = rotulo(gbxPeriodo, "lblRegistro", QStringLiteral("Nº Registro do Plano"));
    // The registration label and field are shown only while a plan is chosen (CarregaGrade).
    lblRegistro->setVisible(false);
    dbeRegistro = new QLineEdit(gbxPeriodo);
    dbeRegistro->setObjectName(QStringLiteral("dbeRegistro"));
    // Read-only: a registration changes only through the plan window (btnEditaPlanoClick), and
    // AtualizaRegistro fills this field.
    dbeRegistro->setReadOnly(true);
    dbeRegistro->setMinimumWidth(90);
    dbeRegistro->setVisible(false);
    // The base ends its row with a stretch: ours go before it.
    int pos = linha->count() - 1;
    // pos grows after each insert, so the widgets keep this order ahead of the stretch.
    for (QWidget* w : std::initializer_list<QWidget*>{Label5, cbsequencia, Label3, dblPlano, btnAdicionaPlano,
                                                      btnEditaPlano, lblRegistro, dbeRegistro})
        linha->insertWidget(pos++, w);

    stgContrato = new TExtStringGrid(this);
    stgContrato->setObjectName(QStringLiteral("stgContrato"));
    stgContrato->SetColCount(NumColunas);
    // Header row plus one data row, the smallest grid this frame keeps; every reset below goes
    // back to it.
    stgContrato->SetRowCount(2);
    stgContrato->SetFixedRows(1);
    // Columns 0 to 2 stay fixed; in kColunas the first is 10 pixels wide and the other two are
    // hidden.
    stgContrato->SetFixedCols(3);
    stgContrato->SetDefaultRowHeight(18);
    stgContrato->SetRowHeights(0, 56);
    // goEditing and goTabs let cells be edited in place and Tab move between them; the key unit
    // refines both through the grid's events.
    stgContrato->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect |
                            goDrawFocusSelected | goEditing | goTabs);
    stgContrato->SetMultilinecells(true);
    stgContrato->Bands().SetActive(true);
    // Rows alternate one pale band and one band of the base colour.
    stgContrato->Bands().SetPrimaryColor(QColor(255, 255, 225));
    stgContrato->Bands().SetSecondaryColor(palette().color(QPalette::Base));
    stgContrato->Bands().SetPrimaryLength(1);
    stgContrato->Bands().SetSecondaryLength(1);
    stgContrato->SetEnableHTML(true);
    stgContrato->SetEnableWheel(true);
    stgContrato->Navigation().SetAllowInsertRow(true);
    // Rows the grid inserts by itself go after the current row; OnCanInsertRow decides whether one
    // may be added.
    stgContrato->Navigation().SetInsertPosition(pInsertAfter);
    stgContrato->Navigation().SetCursorWalkEditor(true);
    stgContrato->Navigation().SetAdvanceDirection(adLeftRight);
    stgContrato->MouseActions().SetDirectComboDrop(true);
    stgContrato->SetHintColor(QColor(255, 255, 225));
    // Floats are shown with two decimals.
    stgContrato->SetFloatFormat(QStringLiteral("%.2f"));
    stgContrato->SetScrollWidth(16);
    stgContrato->setFixedWidth(599);
    // Disabled until a plan is loaded (CarregaGrade and HabilitaEdicao enable it).
    stgContrato->setEnabled(false);
    // Stretch 1: the grid takes the spare height of the body.
    Corpo()->addWidget(stgContrato, 1);

    auto* botoes = new QHBoxLayout;
    btIncluiLinha = botao(this, "btIncluiLinha", QStyle::SP_FileDialogNewFolder, QStringLiteral("Incluir nova linha"));
    btExcluiLinha = botao(this, "btExcluiLinha", QStyle::SP_TrashIcon, QStringLiteral("Excluir linha atual"));
    btCopiaLinha = botao(this, "btCopiaLinha", QStyle::SP_FileLinkIcon, QStringLiteral("Copia linha atual"));
    // The moderating-factor button starts disabled; HabilitaFatorModerador enables it for rows
    // that allow it.
    sbtnItemDesp = new TBotaoVertical({QStringLiteral("Fator"), QStringLiteral("Moderador")}, this);
    sbtnItemDesp->setObjectName(QStringLiteral("sbtnItemDesp"));
    sbtnItemDesp->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{btIncluiLinha, btExcluiLinha, btCopiaLinha, sbtnItemDesp})
        botoes->addWidget(w);
    botoes->addStretch(1);
    Corpo()->addLayout(botoes);

    GroupBox3 = new QGroupBox(QStringLiteral("Justificativa Técnica"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto* justif = new QVBoxLayout(GroupBox3);
    mmJustif = new QPlainTextEdit(GroupBox3);
    mmJustif->setObjectName(QStringLiteral("mmJustif"));
    mmJustif->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmJustif->setTabChangesFocus(true);
    // Disabled until a plan is chosen; CarregaGrade enables it together with the grid.
    mmJustif->setEnabled(false);
    justif->addWidget(mmJustif);
    // A hidden second memo; nothing here shows it.
    dbmmJustif = new QPlainTextEdit(GroupBox3);
    dbmmJustif->setObjectName(QStringLiteral("dbmmJustif"));
    dbmmJustif->setVisible(false);
    Corpo()->addWidget(GroupBox3);

    // A hidden, empty label.
    Label1 = rotulo(this, "Label1", QString());
    Label1->setVisible(false);

    // ---- events ------------------------------------------------------------------
    connect(cbsequencia, &QComboBox::activated, this, [this] { Guarded([this] { cbxPeriodoChange(cbsequencia); }); });
    connect(dblPlano, &QComboBox::activated, this, [this] { Guarded([this] { dblPlanoClick(); }); });
    // textChanged also fires on setPlainText and clear, which is why those calls elsewhere run
    // under a QSignalBlocker.
    connect(mmJustif, &QPlainTextEdit::textChanged, this, [this] { Guarded([this] { mmJustifChange(); }); });
    connect(btnAdicionaPlano, &QToolButton::clicked, this, [this] { Guarded([this] { btnAdicionaPlanoClick(); }); });
    connect(btnEditaPlano, &QToolButton::clicked, this, [this] { Guarded([this] { btnEditaPlanoClick(); }); });
    // Adding a row: an empty current row, or one that fails the row check, gets no new row after
    // it. The new row starts with a zero percentage and the next free adjustment sequence, filled
    // with carregando_ set so the cell checks stay quiet.
    connect(btIncluiLinha, &QToolButton::clicked, this, [this] {
        Guarded([this] {
            TExtStringGrid& g = *stgContrato;
            if (ExtStrGdUtil::LinhaVazia(g, g.Row()) || !ValidaLinha(g, g.Row()))
                return;
            carregando_ = true;
            g.SetRowCount(g.RowCount() + 1);
            const int nova = g.RowCount() - 1;
            g.SetCells(colPercentual, nova, QStringLiteral("0"));
            g.SetCells(colSeqReajuste, nova, QString::number(ProximoSeqReajuste()));
            g.SetRow(nova);
            g.SetCol(colContrato);
            carregando_ = false;
            teclas_->PermiteVoltaParaColuna3();
            g.setFixedWidth(g.RowCount() > 10 ? 614 : 597);
            MostraJustificativa(nova);
        });
    });
    connect(btCopiaLinha, &QToolButton::clicked, this, [this] { Guarded([this] { btCopiaLinhaClick(); }); });
    connect(sbtnItemDesp, &QToolButton::clicked, this, [this] { Guarded([this] { sbtnItemDespClick(); }); });
    // Deleting a row: an empty row goes without a question, a filled one only after Yes.
    connect(btExcluiLinha, &QToolButton::clicked, this, [this] {
        Guarded([this] {
            TExtStringGrid& g = *stgContrato;
            if (!ExtStrGdUtil::LinhaVazia(g, g.Row()) &&
                MessageDlg(QStringLiteral("Confirma exclusão do registro?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
                return;
            int seq = 0;
            // Row 0 is the header; the row's expense items are deleted from the database right
            // away, keyed by its sequence, when that cell parses as an integer.
            if (g.Row() >= 1 && TryStrToInt(Trim(g.Cells(colSeqReajuste, g.Row())), seq))
                dmKWS->ExcluiItensDespReaj(CodigoOperadora(), DataComunicado, sequenciaAtual_, planoAtual_, seq);
            carregando_ = true;
            // carregando_ keeps the cell events quiet while the grid shifts its rows.
            ExtStrGdUtil::ExcluiLinhaAtual(*stgContrato);
            carregando_ = false;
            // The memo and the factor button follow whatever row becomes current after the
            // deletion.
            MostraJustificativa(stgContrato->Row());
            HabilitaFatorModerador(stgContrato->Row());
        });
    });

    // The grid's callbacks forward to the methods below; most navigation and key handling goes on
    // to teclas_.
    stgContrato->OnRowChanging = [this](QObject*, int OldRow, int NewRow, bool& Allow) {
        stgContratoRowChanging(OldRow, NewRow, Allow);
    };
    stgContrato->OnCellChanging = [this](QObject*, int OldRow, int OldCol, int NewRow, int NewCol, bool& Allow) {
        stgContratoCellChanging(OldRow, OldCol, NewRow, NewCol, Allow);
    };
    stgContrato->OnCanInsertRow = [this](QObject*, int, bool& CanInsert) { stgContratoCanInsertRow(CanInsert); };
    stgContrato->OnAutoInsertRow = [this](QObject*, int ARow) { stgContratoAutoInsertRow(ARow); };
    stgContrato->OnCanDeleteRow = [this](QObject*, int, bool& CanDelete) { stgContratoCanDeleteRow(CanDelete); };
    stgContrato->OnAutoDeleteRow = [this](QObject*, int) { stgContratoAutoDeleteRow(); };
    stgContrato->OnSelectCell = [this](QObject*, int ACol, int ARow, bool&) { stgContratoSelectCell(ACol, ARow); };
    stgContrato->OnClickCell = [this](QObject*, int ARow, int ACol) { stgContratoClickCell(ARow, ACol); };
    stgContrato->OnEnter = [this](QObject*) { stgContratoEnter(); };
    stgContrato->OnExit = [this](QObject*) { stgContratoExit(); };
    // The memo's focus and key events are caught in eventFilter below, which forwards them to the
    // key unit.
    mmJustif->installEventFilter(this);
    stgContrato->OnCanEditCell = [this](QObject*, int ARow, int ACol, bool& CanEdit) {
        stgContratoCanEditCell(ARow, ACol, CanEdit);
    };
    stgContrato->OnGetEditMask = [this](QObject*, int ACol, int ARow, QString& Value) {
        stgContratoGetEditMask(ACol, ARow, Value);
    };
    stgContrato->OnGetEditorType = [this](QObject*, int ACol, int ARow, TEditorType& AEditor) {
        stgContratoGetEditorType(ACol, ARow, AEditor);
    };
    stgContrato->OnGetEditText = [this](QObject*, int ACol, int ARow, QString& Value) {
        stgContratoGetEditText(ACol, ARow, Value);
    };
    stgContrato->OnGetAlignment = [this](QObject*, int ARow, int ACol, Qt::Alignment& A) {
        stgContratoGetAlignment(ARow, ACol, A);
    };
    stgContrato->OnKeyPress = [this](QObject*, QChar& Key) { stgContratoKeyPress(Key); };
    stgContrato->OnKeyDown = [this](QObject*, int& Key, Qt::KeyboardModifiers Shift) {
        stgContratoKeyDown(Key, Shift);
    };
    stgContrato->OnColChanging = [this](QObject*, int OldCol, int NewCol, bool& Allow) {
        stgContratoColChanging(OldCol, NewCol, Allow);
    };
    stgContrato->OnCellValidate = [this](QObject*, int ACol, int ARow, QString& Value, bool& Valid) {
        stgContratoCellValidate(ACol, ARow, Value, Valid);
    };
    // The hint for a cell is its column's description from ExtStrGdUtil.
    stgContrato->OnGridHint = [](QObject*, int, int ACol, QString& hint) { hint = ExtStrGdUtil::DicaColuna(ACol); };
    stgContrato->OnCellsChanged = [this](QObject*, const TGridRect&) { stgContratoCellsChanged(); };
}

TfraContratoColetivo::~TfraContratoColetivo()
{
    // The grid and the memo go with the base widget, after the key unit and
    // the page's state: none of their events may reach either on the way.
    mmJustif->removeEventFilter(this);
    delete stgContrato;
    stgContrato = nullptr;
}

// ---- helpers ------------------------------------------------------------------------

QString TfraContratoColetivo::CodigoOperadora()
{
    // Empty when there is no data module, or the operator table is closed or empty; callers pass
    // this code on as a key without checking it.
    if (!dmKWS || !dmKWS->tblOper->Active() || dmKWS->tblOper->IsEmpty())
        return {};
    return dmKWS->tblOper->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString();
}

bool TfraContratoColetivo::LayoutAtual() const
{
    // String comparison, character by character: "3.0.0" and "3.2.1" are current, "2.9.9" is not.
    return VersaoComunicado >= kVersaoAtual;
}

int TfraContratoColetivo::SequenciaDoCombo() const
{
    // A blank or non-numeric text gives 0, which GravaQuadro takes as no sequence and so saves
    // nothing.
    const QString t = Trim(cbsequencia->currentText());
    return t.isEmpty() ? 0 : StrToIntDef(t, 0);
}

int TfraContratoColetivo::ChavePlano() const
{
    // -1 when no item is selected; plan keys in the list come from SEQ_PLANO and are positive.
    const QVariant v = dblPlano->currentData();
    return v.isValid() ? v.toInt() : -1;
}

void TfraContratoColetivo::SetChavePlano(int plano)
{
    // findData returns -1 for a key not in the list, which clears the selection, so ChavePlano
    // then gives -1 and AtualizaRegistro empties the registration.
    const QSignalBlocker bloqueio(dblPlano);
    dblPlano->setCurrentIndex(dblPlano->findData(plano));
    AtualizaRegistro();
}

void TfraContratoColetivo::PreenchePlanos()
{
    // Rebuilds the plan list from qryPlano, with NM_PLANO as text and SEQ_PLANO as item data, then
    // selects the previously selected key again; if that plan is gone, nothing is selected. The
    // loop leaves qryPlano's cursor at its end.
    const int chave = ChavePlano();
    const QSignalBlocker bloqueio(dblPlano);
    dblPlano->clear();
    TQuery* q = dmKWS->qryPlano;
    if (q->Active())
        for (q->First(); !q->Eof(); q->Next())
            dblPlano->addItem(q->FieldByName(QStringLiteral("NM_PLANO")).AsString(),
                              q->FieldByName(QStringLiteral("SEQ_PLANO")).AsInteger());
    dblPlano->setCurrentIndex(dblPlano->findData(chave));
    AtualizaRegistro();
}

void TfraContratoColetivo::AtualizaRegistro()
{
    // Locate moves qryPlano's cursor to the chosen plan; with no plan, a closed query or a key not
    // found, both strings end up empty.
    QString registro, exibido;
    const int chave = ChavePlano();
    TQuery* q = dmKWS ? dmKWS->qryPlano : nullptr;
    if (q && q->Active() && chave > 0 && q->Locate(QStringLiteral("SEQ_PLANO"), chave)) {
        const TField& f = q->FieldByName(QStringLiteral("NR_REG_PLANO"));
        registro = f.AsString();
        // Shown through the field's mask ("123.456/00-1"); the rows compare the bare digits.
        exibido = f.DisplayText();
    }
    // The bare registration digits, which become registroPlanoAtual_ and are written into the
    // rows' registration column.
    registroEscolhido_ = registro;
    dbeRegistro->setText(exibido);
}

std::optional<bool> TfraContratoColetivo::TransmitidoPorChave(TDateTime data, int sequencia) const
{
    // No value means no such communication was found; callers then treat it as not editable, and
    // CarregaGrade also disables the reopen button.
    return ReajustesPlano::Transmitido(*dmKWS, CodigoOperadora(), data, sequencia);
}

bool TfraContratoColetivo::LinhaSemDados(int linha) const
{
    // True when every data column from colJustificativa to colCodigoPlano is blank, not counting
    // the registration column, which is filled from the plan, nor a zero percentage.
    const TExtStringGrid& g = *stgContrato;
    for (int c = colJustificativa; c <= colCodigoPlano; ++c) {
        if (c == colRegistroPlano)
            continue;
        const QString t = Trim(g.Cells(c, linha));
        if (t.isEmpty())
            continue;
        // A new row starts with a zero percentage.
        double v = 0;
        // "0" or "0,00" count as blank, since a new row gets a zero; text that does not parse
        // counts as typed.
        if (c == colPercentual && TryStrToFloat(t, v) && v == 0)
            continue;
        return false;
    }
    return true;
}

void TfraContratoColetivo::RestauraSelecao()
{
    // Puts both combos back on the values remembered by the last load, with signals blocked; if
    // the remembered date label is no longer in the list, the date stays where it is.
    const QSignalBlocker b1(cbxPeriodo);
    const QSignalBlocker b2(cbsequencia);
    const int i = cbxPeriodo->findText(textoDataLembrado_);
    if (i >= 0)
        cbxPeriodo->setCurrentIndex(i);
    cbsequencia->setCurrentIndex(indiceSequenciaCarregado_);
    // The remembered sequence index is reset to the loaded one, so the next reload keeps that
    // sequence.
    indiceSequenciaLembrado_ = indiceSequenciaCarregado_;
}

// ---- loading -----------------------------------------------------------------------------

void TfraContratoColetivo::CarregaQuadro()
{
    // Full reload of the page: the expense items are opened and the sequence is taken from the
    // combo before the grid is rebuilt and read again.
    dmKWS->AbreItensDespesa();
    sequenciaAtual_ = SequenciaDoCombo();

    const bool atual = LayoutAtual();
    // The buttons that change data exist only on the current layout; older communications are
    // browsed with them hidden.
    for (QWidget* w : std::initializer_list<QWidget*>{btnIncluiPeriodo, btnEditaPeriodo, btnAdicionaPlano,
                                                      btnEditaPlano, btIncluiLinha, btExcluiLinha, btCopiaLinha,
                                                      btnDesfaz})
        w->setVisible(atual);
    // On the older layout the grid is enabled only for browsing; GravaQuadro never saves it.
    if (!atual)
        stgContrato->setEnabled(true);

    if (atual) {
        mmJustif->setToolTip(Dica(QStringLiteral(
            "É a fundamentação técnica do percentual de reajuste ou manutenção\rincidente no valor da "
            "contraprestação pecuniária aplicado ao contrato.\rEm caso de reajuste não linear, os percentuais "
            "aplicados por grupo de \rbeneficiários deverão ser especificados na justificativa técnica.")));
        cbxPeriodo->setToolTip(QStringLiteral("É a data que identifica o lote de comunicados"));
        cbsequencia->setToolTip(QStringLiteral("É o seqüencial da data que identifica o comunicado"));
        sbtnItemDesp->setToolTip(QStringLiteral("Incluir informações de alteração de franquia e co-participação"));
        dblPlano->setToolTip(Dica(QStringLiteral(
            "Nome comercial do plano, o mesmo utilizado pela operadora na venda e no\rrelacionamento com os "
            "beneficiários, vinculado ao número de registro do plano\rna Agência, conforme a regulamentação em "
            "vigor.")));
        dbeRegistro->setToolTip(Dica(QStringLiteral(
            "Número de registro do plano na Agência, informado no registro de produtos\rconforme a regulamentação "
            "em vigor.\rPara os planos sem número de registro, preencher com \"999999999\".")));
    } else {
        mmJustif->setToolTip(
            QStringLiteral("É a fundamentação técnica do percentual de reajuste aplicado pela operadora"));
        cbxPeriodo->setToolTip(QStringLiteral("Selecione a data do Comunicado"));
        cbsequencia->setToolTip(QStringLiteral("Selecione a sequencia do comunicado"));
        sbtnItemDesp->setToolTip(QStringLiteral("Incluir informações de franquia e co-participação"));
        dblPlano->setToolTip(Dica(QStringLiteral(
            "Nome fantasia do plano, vinculado ao Relatório de Registro Provisório-\rLRPS03, de acordo com o art. "
            "7º da RDC n.º 4, de 18 de fevereiro de 2000.\rPara os planos não adaptados deverá ser preenchido o "
            "nome utilizado pela \roperadora na venda e no relacionamento com os beneficiários do plano e "
            "\rconstante do contrato.")));
        dbeRegistro->setToolTip(Dica(QStringLiteral(
            "Número de registro provisório do plano, constante do Relatório de Registro\rProvisório-LRPS03.\rPara "
            "os planos sem número de registro, preencher com 999.999/99-9.")));
    }

    SetTitulo(atual ? QStringLiteral("Cadastrar Comunicado de Quorbel")
                    : QStringLiteral("Consultar Comunicados Transmitidos em versões anteriores"));
    gbxPeriodo->setTitle(QStringLiteral("Data:"));

    // ConfiguraGrade resets the rows, the combo items and the headers; CarregaGrade then reads the
    // rows into them.
    ConfiguraGrade();

    // Set for the first load: the first plan of the list is chosen and the memo emptied; the flag
    // is cleared at the end, so later loads keep planoAtual_.
    if (selecionaPrimeiroPlano_) {
        indiceSequenciaLembrado_ = -1;
        {
            const QSignalBlocker b(mmJustif);
            mmJustif->clear();
        }
        // The plan list is opened only if closed; btnAdicionaPlanoClick and btnEditaPlanoClick
        // reopen it themselves.
        if (!dmKWS->qryPlano->Active())
            dmKWS->AbrePlanosOperadora(CodigoOperadora());
        PreenchePlanos();
        if (dblPlano->count() == 0) {
            // With no plans the selection is cleared but planoAtual_ keeps its old value.
            SetChavePlano(-1);
        } else {
            planoAtual_ = dblPlano->itemData(0).toInt();
            SetChavePlano(planoAtual_);
        }
    } else {
        SetChavePlano(planoAtual_);
    }

    CarregaGrade();

    // Both focus calls can run; when the date combo can take the focus, it ends up with it.
    if (PodeFocar(stgContrato))
        stgContrato->setFocus();
    colunasProntas_ = true;
    selecionaPrimeiroPlano_ = false;
    if (PodeFocar(cbxPeriodo))
        cbxPeriodo->setFocus();
    // Cleared in case a message was still marked as showing when the page reloaded.
    mensagemEmAndamento_ = false;
}

void TfraContratoColetivo::ConfiguraGrade()
{
    // SelectCell ignores cell changes while this is false, so rebuilding the columns does not
    // touch the factor button.
    colunasProntas_ = false;
    carregando_ = true;
    // Back to the header and one empty row, with the combo items cleared before the motive names
    // are added again.
    stgContrato->SetRowCount(2);
    stgContrato->ClearRows(1, 1);
    stgContrato->ClearComboItems();
    carregando_ = false;

    // The motive names are read again on each call; at most the first four rows are taken, the
    // entries of nomesMotivo_ passed to the rules and used as the grid's combo items.
    TQuery* q = dmKWS->qryMotivoReajuste;
    q->Close();
    q->Open();
    nomesMotivo_ = {};
    int i = 0;
    for (q->First(); !q->Eof() && i < 4; q->Next(), ++i) {
        nomesMotivo_[size_t(i)] = q->FieldByName(QStringLiteral("NM_MOTIVO_REAJUSTE")).AsString();
        stgContrato->AddComboItem(nomesMotivo_[size_t(i)]);
    }

    const bool atual = LayoutAtual();
    for (int c = 0; c < NumColunas; ++c) {
        // A width of -1 hides the column.
        stgContrato->SetColWidths(c, atual ? kColunas[c].larguraAtual : kColunas[c].larguraAnterior);
        stgContrato->SetCells(c, 0, QString::fromUtf16(kColunas[c].cabecalho));
    }
    if (!atual)
        stgContrato->SetCells(colFranquia, 0, kCabecalhoFranquiaAnterior);
    colunasProntas_ = true;
}

void TfraContratoColetivo::CarregaPeriodos()
{
    const QString codigo = CodigoOperadora();
    // Opens the operator's adjustment periods with the layout flag; the combo is rebuilt from that
    // query with signals blocked.
    dmKWS->AbrePeriodosReajuste(codigo, LayoutAtual());
    TQuery* q = dmKWS->qrySelPeriodoReajuste;

    const QSignalBlocker bloqueio(cbxPeriodo);
    cbxPeriodo->clear();
    int atual = -1;
    for (q->First(); !q->Eof(); q->Next()) {
        // floor drops the time of day, so a stored 45000.75 and a communication dated 45000.2 both
        // match day 45000.
        const TDateTime data = std::floor(q->FieldByName(QStringLiteral("DT_INIC_VIGN")).AsDateTime());
        // The date is kept as item data; ComunicadoEditavel reads it back from there.
        cbxPeriodo->addItem(DiaMesAno(data), data);
        if (data == std::floor(DataComunicado))
            atual = cbxPeriodo->count() - 1;
    }
    if (atual >= 0) {
        cbxPeriodo->setCurrentIndex(atual);
    } else {
        // With no match, the last date is selected (none for an empty list) and the operator's
        // latest start date is fetched.
        cbxPeriodo->setCurrentIndex(cbxPeriodo->count() - 1);
        dmKWS->ObtemUltimaVigencia(codigo);
    }
}

void TfraContratoColetivo::CarregaGrade()
{
    TExtStringGrid& g = *stgContrato;
    const QString codigo = CodigoOperadora();
    // Until this load finishes, nothing counts as saved, so GradeIgualBanco is false if the load
    // throws halfway.
    gravadas_.reset();
    std::vector<int> seqs;
    int planoCarregado = 0;
    // Held for the whole load so the grid's cell events stay quiet; the catch clears it and
    // rethrows.
    carregando_ = true;
    try {
        g.SetRowCount(2);
        g.ClearRows(1, 1);

        dmKWS->AtualizaTabelaOperadora();
        dmKWS->tblComunicado->Close();
        dmKWS->tblComunicado->Open();
        CarregaPeriodos();
        dmKWS->AbreItensDespesa();

        // Opens the communications of the date, and the sequence combo is filled from them with
        // signals blocked.
        dmKWS->AbreComunicadosData(codigo, DataComunicado);
        {
            const QSignalBlocker b(cbsequencia);
            dmKWS->PreencheComboSequencia(cbsequencia, true);
            if (indiceSequenciaLembrado_ != -1)
                cbsequencia->setCurrentIndex(indiceSequenciaLembrado_);
            // Unless the remembered position is the one now selected, the first sequence is taken,
            // or none for an empty list; with no remembered position (-1) that is always the case.
            if (!incluindo_) {
                if (cbsequencia->currentIndex() != indiceSequenciaLembrado_)
                    cbsequencia->setCurrentIndex(cbsequencia->count() > 0 ? 0 : -1);
            } else {
                // The new communication is chosen by its number, not by its place in the list.
                int i = cbsequencia->count() - 1;
                // Searches from the end for the sequence just included, comparing the trimmed
                // text, since the items are padded with blanks; if none matches, nothing is
                // selected.
                while (i >= 0 && Trim(cbsequencia->itemText(i)) != QString::number(sequenciaInclusao_))
                    --i;
                cbsequencia->setCurrentIndex(i);
            }
        }

        // The key of the rows is only known here, after the sequence has been chosen.
        sequenciaAtual_ = SequenciaDoCombo();
        dmKWS->AbreReajustesComunicado(codigo, DataComunicado, sequenciaAtual_);
        PreenchePlanos();

        // The same first-plan rule as in CarregaQuadro, applied after the plan list has been
        // rebuilt for this communication.
        if (selecionaPrimeiroPlano_) {
            indiceSequenciaLembrado_ = -1;
            {
                const QSignalBlocker b(mmJustif);
                mmJustif->clear();
            }
            if (dblPlano->count() == 0) {
                SetChavePlano(-1);
            } else {
                planoAtual_ = dblPlano->itemData(0).toInt();
                SetChavePlano(planoAtual_);
            }
            selecionaPrimeiroPlano_ = false;
        }
        // The registration the row check compares rows with comes from the plan just selected.
        registroPlanoAtual_ = registroEscolhido_;

        const int chave = ChavePlano();
        planoCarregado = chave;
        // Reads the plan's rows: the first callback grows the grid to the row count plus the
        // header (3 rows read give RowCount 4, and 0 rows leave it at 2), and the second writes
        // row i into grid row i + 1. seqs collects the sequences read.
        ReajustesPlano::Le(
            *dmKWS->qryReajContr, chave, nomesMotivo_,
            [&g](size_t total) {
                if (int(total) + 1 > g.RowCount())
                    g.SetRowCount(int(total) + 1);
            },
            [&g](size_t i, Regras::TLinha& linha) { g.SetRowCells(int(i) + 1, linha.data(), int(linha.size())); },
            &seqs);

        g.SetRow(1);
        g.SetCol(colContrato);
        const bool temPlanos = dblPlano->count() > 0;
        dblPlano->setEnabled(temPlanos);
        const bool planoEscolhido = chave > 0 && temPlanos;
        // On the current layout the grid is usable only with a chosen plan; the older layout
        // leaves it enabled.
        if (LayoutAtual())
            g.setEnabled(planoEscolhido);
        mmJustif->setEnabled(planoEscolhido);
        btnEditaPlano->setEnabled(planoEscolhido);
        lblRegistro->setVisible(planoEscolhido);
        dbeRegistro->setVisible(planoEscolhido);
    } catch (...) {
        carregando_ = false;
        throw;
    }
    carregando_ = false;

    MostraJustificativa(g.Row());
    // The cursor was placed while loading, so the moderating-factor button
    // follows the row shown here, not the row clicked before the reload.
    HabilitaFatorModerador(g.Row());

    sequenciaAtual_ = SequenciaDoCombo();
    const std::optional<bool> transmitido = TransmitidoPorChave(DataComunicado, sequenciaAtual_);
    // Editing is allowed only for a communication that exists and has not been transmitted.
    HabilitaEdicao(transmitido.has_value() && !*transmitido);
    if (!transmitido.has_value() && LayoutAtual())
        btnEditaPeriodo->setEnabled(false);  // nothing to reopen

    // A grid with more than ten rows gets a wider fixed width.
    g.setFixedWidth(g.RowCount() > 10 ? 614 : 599);
    // What a refused change of date or sequence goes back to. Remembered here
    // and not when a list drops: the combos' selection changes only through a
    // change that either loads again (and remembers anew) or is undone to
    // these very values, so a list never drops on anything else.
    textoDataLembrado_ = cbxPeriodo->currentText();
    indiceSequenciaCarregado_ = cbsequencia->currentIndex();
    // The rows are the chosen plan's, which the plan switch makes current
    // once they are loaded.
    gravadas_ = ReajustesPlano::TGravadas{{codigo, planoCarregado, DataComunicado, sequenciaAtual_}, VersaoCelulas(),
                                          std::move(seqs)};
}

ReajustesPlano::TChave TfraContratoColetivo::ChaveGravacao() const
{
    // The key the rows are saved under: planoAtual_, not the combo, which can already show the
    // plan being switched to.
    return {CodigoOperadora(), planoAtual_, DataComunicado, sequenciaAtual_};
}

quint64 TfraContratoColetivo::VersaoCelulas() const
{
    // Read through a const grid, so only the const cell-store accessor is used; the version is
    // compared with the one in gravadas_.
    return std::as_const(*stgContrato).CellStore().Version();
}

bool TfraContratoColetivo::GradeIgualBanco() const
{
    // True only when the rows were last loaded or saved under this same key and the cell store has
    // not moved since: a version of 120 at load and 120 now skips the save, and any change to a
    // cell raises it.
    return gravadas_ && gravadas_->chave == ChaveGravacao() && gravadas_->versao == VersaoCelulas();
}

void TfraContratoColetivo::MostraJustificativa(int linha)
{
    // With no plan the memo is left as it is; signals are blocked so setting its text does not
    // write back into the grid through mmJustifChange.
    if (ChavePlano() <= 0)
        return;
    const QSignalBlocker b(mmJustif);
    mmJustif->setPlainText(Trim(stgContrato->Cells(colJustificativa, linha)));
}

void TfraContratoColetivo::mmJustifChange()
{
    // The memo writes into the current row's justification cell, trimmed, only on the current
    // layout and never during a load.
    if (carregando_ || !LayoutAtual())
        return;
    const int r = stgContrato->Row();
    if (r >= 1 && r < stgContrato->RowCount())
        stgContrato->SetCells(colJustificativa, r, Trim(mmJustif->toPlainText()));
}

// ---- saving ---------------------------------------------------------------------------------

bool TfraContratoColetivo::GravaGrade()
{
    // Collects the rows to save and refuses the whole save on the first row that has data but no
    // contract, naming its grid row (the first data row is 1).
    TExtStringGrid& g = *stgContrato;
    const QString codigo = CodigoOperadora();
    const int plano = planoAtual_;
    const int sequencia = sequenciaAtual_;

    // Every row the user typed something in is saved; one without its
    // contract cannot be, and nothing is written until it has one. A row
    // with its contract has something typed.
    std::vector<int> linhas;
    for (int r = 1; r < g.RowCount(); ++r) {
        const QString& contrato = g.Cells(colContrato, r);
        // Only a character above a blank counts, so a contract of two spaces is not a contract.
        if (std::any_of(contrato.cbegin(), contrato.cend(), [](QChar c) { return c > QLatin1Char(' '); })) {
            linhas.push_back(r);
            continue;
        }
        if (LinhaSemDados(r))
            continue;
        {
            MessageDlg(QStringLiteral("ERRO na gravação: a linha %1 não tem o Nº do Contrato ou Apólice "
                                      "preenchido.\rPreencha o contrato ou exclua a linha.")
                           .arg(r),
                       mtError, {mbOK});
            // Nothing is written when a row is refused; the caller aborts and the page stays.
            return false;
        }
    }
    // Nothing changed since the rows were loaded or saved.
    if (GradeIgualBanco())
        return true;

    // Cleared during the write so SelectCell skips its updates if the grid raises events
    // meanwhile; every path out sets it back.
    colunasProntas_ = false;
    std::vector<int> gravadas;
    try {
        const TGridCellStore& celulas = std::as_const(g).CellStore();
        // The version of the last load or save, or 0 with none, in which case every row counts as
        // changed and new.
        const quint64 versaoGravada = gravadas_ ? gravadas_->versao : 0;
        ReajustesPlano::TLinhasGrade grade;
        grade.quantas = linhas.size();
        // Callbacks over the i-th saved row: with a load at version 50, a row edited at 57 is not
        // intact, and a row inserted at 60 is new.
        grade.linha = [&](size_t i, Regras::TLinha& l) { l = Linha(linhas[i]); };
        grade.intacta = [&](size_t i) { return celulas.RowChanged(linhas[i]) <= versaoGravada; };
        grade.seqReajuste = [&](size_t i) { return celulas.Text(colSeqReajuste, linhas[i]); };
        grade.nova = [&](size_t i) { return celulas.RowMade(linhas[i]) > versaoGravada; };
        // Returns the sequences written, which become the new record of what the database holds.
        gravadas = ReajustesPlano::Grava(*dmKWS, {codigo, plano, DataComunicado, sequencia}, grade,
                                         gravadas_ ? &*gravadas_ : nullptr, nomesMotivo_);
    } catch (const Exception& e) {
        colunasProntas_ = true;
        MessageDlg(QStringLiteral("ERRO na gravação: ") + Utilitarios::TraduzErroBanco(e.Message()), mtError, {mbOK});
        return false;
    } catch (...) {
        colunasProntas_ = true;
        throw;
    }
    colunasProntas_ = true;
    gravadas_ = ReajustesPlano::TGravadas{{codigo, plano, DataComunicado, sequencia}, VersaoCelulas(),
                                          std::move(gravadas)};
    return true;
}

void TfraContratoColetivo::GravaQuadro()
{
    // Saves only on the current layout, with a sequence and a plan chosen.
    if (LayoutAtual() && sequenciaAtual_ > 0 && planoAtual_ > 0) {
        // An edit still open is judged before its row is written, not after
        // the page has gone and its rows with it; refused, it keeps the page.
        if (!stgContrato->EndPendingEdit())
            Abort();
        // A transmitted communication is not rewritten; it is saved again only after it is reopened.
        const std::optional<bool> transmitido = TransmitidoPorChave(DataComunicado, sequenciaAtual_);
        // Abort raises EAbort; the callers in this frame catch it to keep the current selection
        // and rows on screen.
        if (transmitido.has_value() && !*transmitido && !GravaGrade())
            Abort();
    }
    // The inclusion marks are cleared only after a save that did not abort.
    incluindo_ = false;
    sequenciaInclusao_ = 0;
}

void TfraContratoColetivo::PaginaDeixada()
{
    // Leaving the page empties the grid and forgets what was saved, so the next CarregaGrade reads
    // everything again.
    TExtStringGrid& g = *stgContrato;
    carregando_ = true;
    g.SetRowCount(2);
    g.ClearRows(1, 1);
    carregando_ = false;
    gravadas_.reset();
    ReturnFreedMemory();
}

// ---- periods ----------------------------------------------------------------------------------

void TfraContratoColetivo::IncluiPeriodo()
{
    // A pending row must pass its check first; the inclusion dialog then drives saving and
    // reloading through these callbacks.
    if (!LinhaPendenteOk())
        return;
    TQuadroInclusao quadro;
    quadro.janela = this;
    quadro.codigo = CodigoOperadora();
    quadro.cbxPeriodo = cbxPeriodo;
    quadro.cbsequencia = cbsequencia;
    quadro.gbxPeriodo = gbxPeriodo;
    // The save callback turns EAbort into false, so the inclusion can stop without the exception
    // leaving it.
    quadro.GravaQuadro = [this] {
        try {
            GravaQuadro();
        } catch (const EAbort&) {
            return false;
        }
        return true;
    };
    quadro.CarregaPeriodos = [this] { CarregaPeriodos(); };
    quadro.CarregaQuadro = [this] { CarregaQuadro(); };
    quadro.MarcaInclusao = [this](int sequencia) { MarcaInclusao(sequencia); };
    quadro.DefineVersaoOrigem = [this](const QString& familia) { versaoOrigem_ = familia; };
    quadro.LembraSequencia = [this](int posicao) {
        // The position is one-based: position 3 becomes combo index 2, both as the remembered and
        // as the loaded index.
        indiceSequenciaLembrado_ = posicao - 1;
        indiceSequenciaCarregado_ = posicao - 1;
        sequenciaAtual_ = SequenciaDoCombo();
    };
    quadro.PedeData = PedeDataInclusao;
    quadro.PedeOrigem = PedeOrigemInclusao;
    ::IncluiPeriodo(quadro);
}

bool TfraContratoColetivo::ComunicadoEditavel()
{
    // Returns whether the communication of the chosen sequence may be edited; a database error
    // leaves the answer false and DataComunicado unchanged.
    bool editavel = false;
    try {
        // The item data is the floored date stored by CarregaPeriodos, or 0.0 with nothing
        // selected.
        const TDateTime nova = cbxPeriodo->currentData().isValid() ? cbxPeriodo->currentData().toDouble() : 0.0;
        const int sequencia = SequenciaDoCombo();
        const std::optional<bool> transmitido = TransmitidoPorChave(DataComunicado, sequencia);
        editavel = transmitido.has_value() && !*transmitido;
        // DataComunicado moves to the chosen date only when a date is selected.
        if (cbxPeriodo->currentIndex() >= 0)
            DataComunicado = nova;
    } catch (const Exception&) {
        // The load that follows sets the edit state from the communication shown.
    }
    return editavel;
}

void TfraContratoColetivo::SelecionaPeriodo()
{
    HabilitaEdicao(ComunicadoEditavel());
}

void TfraContratoColetivo::EditaPeriodo()
{
    // Reopening enables editing only when a communication date is set.
    if (DataComunicado > 0)
        HabilitaEdicao(true);
}

void TfraContratoColetivo::cbxPeriodoChange(QObject* Sender)
{
    Q_UNUSED(Sender);
    // The current sequence position is remembered so the reload under the new date selects it
    // again.
    indiceSequenciaLembrado_ = cbsequencia->currentIndex();
    regraTabelaItens_ = true;
    // A filled current row must pass its check before the date changes; if refused, both combos go
    // back to the loaded values.
    if (LayoutAtual() && !ExtStrGdUtil::LinhaVazia(*stgContrato, stgContrato->Row()) &&
        !ValidaLinha(*stgContrato, stgContrato->Row())) {
        RestauraSelecao();
        return;
    }
    try {
        // The rows are saved under the old date and sequence before anything is reloaded.
        GravaQuadro();
    } catch (const EAbort&) {
        // The rows stay on screen under the communication they belong to.
        RestauraSelecao();
        return;
    }
    SelecionaPeriodo();
    CarregaQuadro();
}

void TfraContratoColetivo::dblPlanoClick()
{
    // On the current layout, the rows shown are checked and saved under the old plan before the
    // chosen plan is loaded; the older layout only reloads.
    sequenciaAtual_ = SequenciaDoCombo();
    if (LayoutAtual()) {
        regraTabelaItens_ = true;
        const int escolhido = ChavePlano();
        // The grid still holds the previous plan's rows: check and save them under it.
        SetChavePlano(planoAtual_);
        // A refused row leaves the combo on the old plan, with its rows and the memo unchanged.
        if (!ExtStrGdUtil::LinhaVazia(*stgContrato, stgContrato->Row()) &&
            !ValidaLinha(*stgContrato, stgContrato->Row()))
            return;
        // Saving is tried only with a communication date set.
        if (DataComunicado > 0) {
            try {
                GravaQuadro();
            } catch (const EAbort&) {
                return;
            }
        }
        {
            const QSignalBlocker b(mmJustif);
            mmJustif->clear();
        }
        // Only now does the combo show the chosen plan, which CarregaGrade reads.
        SetChavePlano(escolhido);
    }
    CarregaGrade();
    // planoAtual_ follows the combo only after the load, so a save that fails above never changes
    // the plan the rows belong to.
    planoAtual_ = ChavePlano();
    if (PodeFocar(stgContrato))
        stgContrato->setFocus();
    // The cursor goes to row 1, contract column, with carregando_ set so the moves stay quiet.
    carregando_ = true;
    stgContrato->SetCol(colContrato);
    stgContrato->SetRow(1);
    carregando_ = false;
    indiceSequenciaLembrado_ = cbsequencia->currentIndex();
}

void TfraContratoColetivo::btnEditaPeriodoClick(QObject* Sender)
{
    Q_UNUSED(Sender);
    // Reopens the current communication for editing; a database error is shown and the edit state
    // is left as it was.
    if (DataComunicado <= 0)
        return;
    try {
        ReajustesPlano::Reabre(*dmKWS, CodigoOperadora(), DataComunicado, sequenciaAtual_, LayoutAtual());
    } catch (const Exception& e) {
        MessageDlg(QStringLiteral("ERRO na gravação: ") + Utilitarios::TraduzErroBanco(e.Message()), mtError, {mbOK});
        return;
    }
    // The communication table is refreshed so the reopened state is read from it again.
    if (dmKWS->tblComunicado->Active())
        dmKWS->tblComunicado->Refresh();
    EditaPeriodo();
    if (PodeFocar(stgContrato))
        stgContrato->setFocus();
}

int TfraContratoColetivo::ExecutaPlano(int modo)
{
    // When the AbrePlano hook is set it replaces the modal window; otherwise the window's saved
    // SEQ_PLANO is returned on OK, and -1 otherwise.
    if (AbrePlano)
        return AbrePlano(modo);
    TfrmPlano frm(this);
    return frm.Execute(modo) == mrOk ? frm.SeqPlanoGravado() : -1;
}

void TfraContratoColetivo::btnAdicionaPlanoClick()
{
    // The plan list is read again even when the window is cancelled; a new plan is then chosen as
    // if picked from the list.
    if (!LinhaPendenteOk())
        return;
    const int novo = ExecutaPlano(0);
    dmKWS->AbrePlanosOperadora(CodigoOperadora());
    PreenchePlanos();
    if (novo <= 0)
        return;
    // The plan just registered is the one the user goes on with.
    {
        const QSignalBlocker b(dblPlano);
        // Selected with signals blocked; dblPlanoClick then reads it as the chosen plan, after
        // saving the rows under the old one.
        dblPlano->setCurrentIndex(dblPlano->findData(novo));
    }
    dblPlanoClick();
}

void TfraContratoColetivo::btnEditaPlanoClick()
{
    // Locate makes the current plan the current record of qryPlano, which the window edits in mode
    // 1; the result of the window is not used.
    if (!LinhaPendenteOk())
        return;
    if (dmKWS->qryPlano->Active())
        dmKWS->qryPlano->Locate(QStringLiteral("SEQ_PLANO"), planoAtual_);
    ExecutaPlano(1);
    dmKWS->AbrePlanosOperadora(CodigoOperadora());
    PreenchePlanos();
    registroPlanoAtual_ = registroEscolhido_;
    // Only rows that already hold a registration get the new one; blank cells stay blank.
    for (int r = 1; r < stgContrato->RowCount(); ++r)
        if (!stgContrato->Cells(colRegistroPlano, r).isEmpty())
            stgContrato->SetCells(colRegistroPlano, r, registroPlanoAtual_);
}

void TfraContratoColetivo::Desfaz()
{
    // Reloading from the database discards whatever was typed since the last save.
    CarregaQuadro();
}

void TfraContratoColetivo::btnDesfazClick(QObject* Sender)
{
    Q_UNUSED(Sender);
    // Asks first, since the reload drops every unsaved change of the plan and sequence.
    if (MessageDlg(QStringLiteral("Esta operação irá remover todos os lançamentos\rque tiverem sido efetuados desde "
                                  "a  seleção do\rplano/seqüência.\rDeseja continuar?"),
                   mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    colunasProntas_ = false;
    CarregaQuadro();
}

void TfraContratoColetivo::HabilitaEdicao(bool Editavel)
{
    // The background shows the state: the base colour when editable and the button colour when
    // not, for both the grid and the memo.
    const QColor janela = palette().color(QPalette::Base);
    const QColor botao = palette().color(QPalette::Button);
    if (LayoutAtual()) {
        // Reopening is offered only for a communication that cannot be edited.
        btnEditaPeriodo->setEnabled(!Editavel);
        for (QWidget* w : std::initializer_list<QWidget*>{btnDesfaz, btIncluiLinha, btExcluiLinha, btCopiaLinha})
            w->setEnabled(Editavel);
        // Rows typed with no plan chosen would have nowhere to be saved.
        const bool comPlano = ChavePlano() > 0;
        stgContrato->setEnabled(Editavel && comPlano);
        GroupBox3->setEnabled(Editavel && comPlano);
        stgContrato->SetColor(Editavel ? janela : botao);
        QPalette p = mmJustif->palette();
        p.setColor(QPalette::Base, Editavel ? janela : botao);
        mmJustif->setPalette(p);
    } else {
        // The older layout always looks read-only but keeps the grid enabled for scrolling.
        stgContrato->SetColor(botao);
        QPalette p = mmJustif->palette();
        p.setColor(QPalette::Base, botao);
        mmJustif->setPalette(p);
        stgContrato->setEnabled(true);
    }
}

// ---- row validation ---------------------------------------------------------------------------

int TfraContratoColetivo::ProximoSeqReajuste() const
{
    // Collects the sequences of every data row that parse as integers, skipping blank or
    // non-numeric cells; the rules pick the next one from these.
    std::vector<int> usados;
    for (int r = 1; r < stgContrato->RowCount(); ++r) {
        int n = 0;
        if (TryStrToInt(Trim(stgContrato->Cells(colSeqReajuste, r)), n))
            usados.push_back(n);
    }
    return Regras::ProximoSeqReajuste(usados);
}

void TfraContratoColetivo::HabilitaFatorModerador(int linha)
{
    // Rows the rules have no answer for leave the button as it is.
    if (const std::optional<bool> habilitado = Regras::FatorModeradorHabilitado(Linha(linha)))
        sbtnItemDesp->setEnabled(*habilitado);
}

bool TfraContratoColetivo::ZeraFatorModerador(int linha)
{
    // The rules decide and delete the row's expense items through the callback; the cells they
    // return are written afterwards with carregando_ set.
    std::vector<std::pair<int, QString>> celulas;
    const bool zerado = Regras::ZeraFatorModerador(
        Linha(linha), valorColuna16_, [this](const Regras::TAviso& a) { return Avisa(a); },
        [this] { return ProximoSeqReajuste(); },
        [this](int seq) {
            dmKWS->ExcluiItensDespReaj(CodigoOperadora(), DataComunicado, sequenciaAtual_, planoAtual_, seq);
        },
        celulas);
    AplicaCelulas(linha, celulas);
    return zerado;
}

bool TfraContratoColetivo::MostraAviso(const Regras::TAviso& aviso)
{
    // Two kinds of box; either way only a Yes answer gives true, so an OK-only box returns false.
    if (aviso.caixa == Regras::TAviso::Caixa::MessageBox)
        return MessageBox(aviso.texto, aviso.titulo, aviso.flags) == IDYES;
    return MessageDlg(aviso.texto, aviso.tipo, aviso.botoes) == mrYes;
}

bool TfraContratoColetivo::Avisa(const Regras::TAviso& aviso)
{
    QWidget* janela = window();
    // Held as a QPointer because the focused cell editor can be destroyed while the box is open.
    const QPointer<QWidget> foco = janela->focusWidget();
    const bool sim = MostraAviso(aviso);
    // With the window hidden, or already active again, no focus repair is needed.
    if (!janela->isVisible() || janela->isActiveWindow())
        return sim;
    // The box is gone and the window waits for the window system to make it
    // active again; the keys typed after the answer reach its focus as soon
    // as it is. A cell edit the box was raised from may end now and its
    // editor go: the grid holds the focus before that, so that those keys
    // never reach a hidden editor, nor nothing at all.
    if (foco && foco != stgContrato && stgContrato->isAncestorOf(foco) && janela->focusWidget() == foco.data())
        stgContrato->setFocus(Qt::OtherFocusReason);
    return sim;
}

Regras::TLinha TfraContratoColetivo::Linha(int linha) const
{
    // A row out of range, such as -1, gives a row of empty strings.
    Regras::TLinha l;
    if (linha < 0 || linha >= stgContrato->RowCount())
        return l;
    for (int c = 0; c < NumColunas; ++c)
        l[size_t(c)] = stgContrato->Cells(c, linha);
    return l;
}

void TfraContratoColetivo::AplicaCelulas(int linha, const std::vector<std::pair<int, QString>>& celulas)
{
    if (celulas.empty())
        return;
    // The rollback restores the earlier carregando_, even if writing a cell throws; each pair is a
    // column and its text.
    const QScopedValueRollback carregando(carregando_, true);
    for (const auto& [c, texto] : celulas)
        stgContrato->SetCells(c, linha, texto);
}

void TfraContratoColetivo::FocaCelula(TExtStringGrid& grid, int coluna)
{
    // The earlier value is restored rather than cleared, since this may run while a load already
    // holds the flag.
    const bool antes = carregando_;
    carregando_ = true;
    // A row checked from elsewhere (the closing of the window) is brought up too.
    if (linhaValidada_ >= 1 && linhaValidada_ < grid.RowCount() && linhaValidada_ != grid.Row())
        grid.SetRow(linhaValidada_);
    grid.SetCol(coluna);
    carregando_ = antes;
    if (PodeFocar(&grid)) {
        // Asked from outside the grid (a command, the plan list), the focus
        // enters it, now or once the window is active again after the box.
        const QWidget* foco = grid.window()->focusWidget();
        // The flag is set only for the main grid when the focus comes from outside it.
        teclas_->SetColunaDaRecusa(&grid == stgContrato && foco != &grid && !grid.isAncestorOf(foco));
        grid.setFocus();
    }
}

void TfraContratoColetivo::AparaJustificativa()
{
    // Signals blocked, so trimming the memo does not rewrite the cell through mmJustifChange.
    const QSignalBlocker b(mmJustif);
    mmJustif->setPlainText(Trim(mmJustif->toPlainText()));
    // The user is sent here to add to the justification, not to retype it.
    mmJustif->moveCursor(QTextCursor::End);
}

bool TfraContratoColetivo::LinhaPendenteOk()
{
    // The older layout and an empty current row pass without a check.
    if (!LayoutAtual())
        return true;
    TExtStringGrid& g = *stgContrato;
    if (ExtStrGdUtil::LinhaVazia(g, g.Row()))
        return true;
    return ValidaLinha(g, g.Row());
}

bool TfraContratoColetivo::ValidaTodasLinhas()
{
    TExtStringGrid& g = *stgContrato;
    // Checks each data row in order and stops at the first refused one, which ValidaLinha has
    // already focused and explained.
    for (int r = 1; r < g.RowCount(); ++r) {
        // Rows with nothing typed are neither saved nor checked.
        if (LinhaSemDados(r))
            continue;
        // Cleared for each row check; ValidaLinha sets it back when the row is accepted.
        regraTabelaItens_ = false;
        if (!ValidaLinha(g, r))
            return false;
        regraTabelaItens_ = true;
    }
    return true;
}

bool TfraContratoColetivo::LinhasOkParaFechar()
{
    // With the current row empty, closing goes ahead without checking the other rows.
    if (!LayoutAtual() || ExtStrGdUtil::LinhaVazia(*stgContrato, stgContrato->Row()))
        return true;
    return ValidaTodasLinhas();
}

bool TfraContratoColetivo::ValidaLinha(TExtStringGrid& grid, int linha)
{
    // Recorded so FocaCelula can bring this row up when the check came from outside the grid.
    linhaValidada_ = linha;
    try {
        const std::optional<bool> transmitido = TransmitidoPorChave(DataComunicado, sequenciaAtual_);
        // Rows of a transmitted communication are accepted unchecked, and so is every row when the
        // transmitted state cannot be read.
        if (transmitido.value_or(false))
            return true;
    } catch (const Exception&) {
        return true;
    }

    Regras::TContextoLinha ctx;
    ctx.nomesMotivo = nomesMotivo_;
    ctx.registroPlano = registroPlanoAtual_;
    ctx.regraTabelaItens = regraTabelaItens_;
    ctx.valorColuna16 = valorColuna16_;
    // Tells the rules whether the row checked is the one under the cursor.
    ctx.linhaAtual = linha == grid.Row();
    ctx.proximoSeq = [this] { return ProximoSeqReajuste(); };
    ctx.temItens = [this](int seq) {
        return dmKWS->TotalizaItensDespReaj(CodigoOperadora(), DataComunicado, sequenciaAtual_, planoAtual_, seq);
    };
    // Header and row texts are copied column by column, since the rules work on plain text arrays.
    Regras::TLinha cabecalho, texto;
    for (int c = 0; c < NumColunas; ++c) {
        cabecalho[size_t(c)] = grid.Cells(c, 0);
        texto[size_t(c)] = grid.Cells(c, linha);
    }
    const Regras::TResposta r = Regras::ValidaLinha(cabecalho, texto, ctx);

    // The sequence a row receives is in place before any message about it;
    // column 16 goes back after its message.
    const bool emAndamento = r.aviso && r.aviso->emAndamento;
    // Marks a message as showing, which the cell check receives as mensagemEmAndamento while the
    // box is up.
    if (emAndamento)
        mensagemEmAndamento_ = true;
    for (const auto& [c, t] : r.celulas)
        if (c == colSeqReajuste)
            grid.SetCells(c, linha, t);
    if (r.aviso)
        Avisa(*r.aviso);
    for (const auto& [c, t] : r.celulas)
        if (c != colSeqReajuste)
            grid.SetCells(c, linha, t);
    if (r.aparaMemo)
        AparaJustificativa();
    if (r.foco == Regras::TFoco::Coluna)
        FocaCelula(grid, r.coluna);
    else if (r.foco == Regras::TFoco::Memo && PodeFocar(mmJustif))
        mmJustif->setFocus();
    if (emAndamento)
        mensagemEmAndamento_ = false;
    if (r.habilitaFator)
        HabilitaFatorModerador(linha);
    // An accepted row sets the items-table rule back on for the next check.
    if (r.aceita)
        regraTabelaItens_ = true;
    return r.aceita;
}

void TfraContratoColetivo::sbtnItemDespClick()
{
    TExtStringGrid& g = *stgContrato;
    const int linha = g.Row();
    // Row 0 is the header; the items window opens only on a data row.
    if (linha < 1)
        return;
    // The items-table rule is off for this row check and restored on every way out.
    const QScopedValueRollback restaura(regraTabelaItens_, false);
    if (LayoutAtual()) {
        // The check itself can disable the button, so the button is tested again after it.
        if (!ValidaLinha(g, linha) || !sbtnItemDesp->isEnabled())
            return;
        // A row without a sequence gets one here, since its items are stored under it.
        if (Trim(g.Cells(colSeqReajuste, linha)).isEmpty())
            g.SetCells(colSeqReajuste, linha, QString::number(ProximoSeqReajuste()));
    }
    double percentual = 0;
    // A percentage that does not parse is passed as 0.
    if (!TryStrToFloat(Trim(g.Cells(colPercentual, linha)), percentual))
        percentual = 0;
    MostraItensDespesa(CodigoOperadora(), PlanoAtual(), StrToIntDef(Trim(g.Cells(colSeqReajuste, linha)), 0),
                       StrToIntDef(Trim(cbsequencia->currentText()), 0), percentual, this);
}

// ---- editing of the grid's cells ------------------------------------------------------

bool TfraContratoColetivo::ConfirmaPercentual(const QString& texto)
{
    // The rules build the answer for the text and Regras::Passa is given MostraAviso to show any
    // box.
    return Regras::Passa(Regras::ConfirmaPercentual(texto), MostraAviso);
}

bool TfraContratoColetivo::ValidaPercentualReajuste(const QString& texto)
{
    return Regras::Passa(Regras::ValidaPercentualReajuste(texto), MostraAviso);
}

bool TfraContratoColetivo::ValidaPercentualCopart(const QString& texto)
{
    return Regras::Passa(Regras::ValidaPercentualCopart(texto), MostraAviso);
}

void TfraContratoColetivo::stgContratoGetEditMask(int ACol, int ARow, QString& Value)
{
    // Edit masks, editor types, edit texts, alignment, keys and cell and column moves all go to
    // the key unit unchanged.
    teclas_->GetEditMask(ACol, ARow, Value);
}

void TfraContratoColetivo::stgContratoGetEditorType(int ACol, int ARow, int& AEditor)
{
    teclas_->GetEditorType(ACol, ARow, AEditor);
}

void TfraContratoColetivo::stgContratoGetEditText(int ACol, int ARow, QString& Value)
{
    teclas_->GetEditText(ACol, ARow, Value);
}

void TfraContratoColetivo::stgContratoGetAlignment(int ARow, int ACol, Qt::Alignment& AAlignment)
{
    teclas_->GetAlignment(ARow, ACol, AAlignment);
}

void TfraContratoColetivo::stgContratoKeyPress(QChar& Key)
{
    teclas_->KeyPress(Key);
}

void TfraContratoColetivo::stgContratoKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    teclas_->KeyDown(Key, Shift);
}

void TfraContratoColetivo::stgContratoCanEditCell(int ARow, int ACol, bool& CanEdit)
{
    teclas_->CanEditCell(ARow, ACol, CanEdit);
}

void TfraContratoColetivo::stgContratoColChanging(int OldCol, int NewCol, bool& Allow)
{
    teclas_->ColChanging(OldCol, NewCol, Allow);
}

bool TfraContratoColetivo::ConfirmaZeroFranquia(int linha)
{
    TExtStringGrid& g = *stgContrato;
    // Asked only while the editor is open on the franchise-percentage column; otherwise the answer
    // is yes.
    if (!g.EditorMode() || g.Col() != colPercentualFranquia)
        return true;
    return Regras::Passa(Regras::PerguntaZeroFranquia(Linha(linha)),
                         [this](const Regras::TAviso& a) { return Avisa(a); });
}

void TfraContratoColetivo::TabAntesDoProximo()
{
    // Used when the cell rules ask for a Tab after a cell is accepted (enviaTab).
    TeclaAntesDasDigitadas(Qt::Key_Tab);
}

void TfraContratoColetivo::stgContratoCellValidate(int ACol, int ARow, QString& Value, bool& Valid)
{
    // The header row and cells written while loading are not checked.
    if (ARow < 1 || carregando_)
        return;
    Regras::TContextoCelula ctx;
    ctx.mensagemEmAndamento = mensagemEmAndamento_;
    ctx.valorColuna16 = valorColuna16_;
    ctx.mostra = [this](const Regras::TAviso& a) { return Avisa(a); };
    ctx.ufExiste = [](const QString& uf) { return ReajustesPlano::UFExiste(*dmKWS, uf); };
    ctx.proximoSeq = [this] { return ProximoSeqReajuste(); };
    ctx.temItens = [this](int seq) {
        return dmKWS->TotalizaItensDespReaj(CodigoOperadora(), DataComunicado, sequenciaAtual_, planoAtual_, seq);
    };
    // The rules can ask to write some cells and then clear the moderating factor on this same row.
    ctx.zeraFatorModerador = [this, ARow](const std::vector<std::pair<int, QString>>& celulas) {
        AplicaCelulas(ARow, celulas);
        return ZeraFatorModerador(ARow);
    };
    const Regras::TRespostaCelula r = Regras::ValidaCelula(ACol, Value, Linha(ARow), ctx);
    Value = r.valor;
    // Valid can only be narrowed here: a cell refused earlier stays refused.
    Valid = Valid && r.valida;
    AplicaCelulas(ARow, r.celulas);
    if (r.aparaMemo)
        AparaJustificativa();
    if (r.focaMemo && PodeFocar(mmJustif))
        mmJustif->setFocus();
    if (r.enviaTab)
        TabAntesDoProximo();
    if (r.habilitaFator)
        HabilitaFatorModerador(ARow);
}

bool TfraContratoColetivo::CopiaLinha(int origem)
{
    TExtStringGrid& g = *stgContrato;
    // Appends a copy of the row at the end with every data column except the contract, which the
    // user types for the new row, and a new sequence; false for the header or a row out of range.
    if (origem < 1 || origem >= g.RowCount())
        return false;
    const bool antes = carregando_;
    carregando_ = true;
    g.InsertRows(g.RowCount(), 1);
    const int nova = g.RowCount() - 1;
    for (int c = colJustificativa; c <= colCodigoPlano; ++c)
        if (c != colContrato)
            g.SetCells(c, nova, g.Cells(c, origem));
    g.SetCells(colSeqReajuste, nova, QString::number(ProximoSeqReajuste()));
    g.SetRow(nova);
    g.SetCol(colContrato);
    carregando_ = antes;
    g.setFixedWidth(g.RowCount() > 10 ? 614 : 597);
    MostraJustificativa(nova);
    return true;
}

void TfraContratoColetivo::btCopiaLinhaClick()
{
    TExtStringGrid& g = *stgContrato;
    const int linha = g.Row();
    // Only a filled data row on the current layout is copied, and only after it passes its check.
    if (!LayoutAtual() || linha < 1 || ExtStrGdUtil::LinhaVazia(g, linha))
        return;
    regraTabelaItens_ = true;
    if (!ValidaLinha(g, linha))
        return;
    // The source sequence is read before the copy; the new one is read from the row the copy makes
    // current.
    const int origem = StrToIntDef(Trim(g.Cells(colSeqReajuste, linha)), 0);
    versaoOrigem_ = QStringLiteral("3");
    CopiaLinha(linha);
    const int nova = StrToIntDef(Trim(g.Cells(colSeqReajuste, g.Row())), 0);

    // The new row's items are stored at once, all or none.
    TConnection* con = dmKWS->adoconKWS;
    // Marks the items data set with tag 0 while copying, and on every way out, error included,
    // closes both queries and sets the tag to 1; built after the transaction, it is destroyed
    // before it.
    struct Marca {
        Marca() { dmKWS->cdsItemDespReaj->SetTag(0); }
        ~Marca()
        {
            dmKWS->qryIncItemDespesa->Close();
            dmKWS->cdsItemDespReaj->Close();
            dmKWS->cdsItemDespReaj->SetTag(1);
        }
        Marca(const Marca&) = delete;
        Marca& operator=(const Marca&) = delete;
    };
    try {
        TTransaction transacao(*con);
        const Marca marca;
        const QString codigo = CodigoOperadora();
        dmKWS->AbreIncItemDespesa(codigo, DataComunicado, sequenciaAtual_, planoAtual_, origem);
        dmKWS->AbreItensDespReaj(codigo, DataComunicado, sequenciaAtual_, planoAtual_, nova);
        // Items are copied only when the source row has some; the grid's new row stays even when
        // this copy fails.
        if (!dmKWS->qryIncItemDespesa->IsEmpty())
            CopiaItensDespesa(TCopiaItens::ciLinha, nova, versaoOrigem_);
        transacao.Commit();
    } catch (const Exception& e) {
        MessageDlg(QStringLiteral("ERRO na gravação: ") + Utilitarios::TraduzErroBanco(e.Message()), mtError, {mbOK});
        return;
    }
    if (PodeFocar(stgContrato))
        stgContrato->setFocus();
}

// ---- moving between cells and rows, entering and leaving the grid -------------------------------

void TfraContratoColetivo::stgContratoRowChanging(int OldRow, int NewRow, bool& Allow)
{
    // Row and cell changes go to the key unit, which decides whether the cursor may move.
    teclas_->RowChanging(OldRow, NewRow, Allow);
}

void TfraContratoColetivo::stgContratoCellChanging(int, int OldCol, int, int NewCol, bool& Allow)
{
    teclas_->CellChanging(OldCol, NewCol, Allow);
}

void TfraContratoColetivo::stgContratoCanInsertRow(bool& CanInsert)
{
    // No row may be inserted during a load or on the older layout.
    if (carregando_ || !LayoutAtual()) {
        CanInsert = false;
        return;
    }
    TExtStringGrid& g = *stgContrato;
    // The row is checked (and its first problem told) even when empty.
    const bool vazia = ExtStrGdUtil::LinhaVazia(g, g.Row());
    const bool valida = ValidaLinha(g, g.Row());
    CanInsert = !vazia && valida;
}

void TfraContratoColetivo::stgContratoAutoInsertRow(int ARow)
{
    teclas_->AutoInsertRow(ARow);
}

void TfraContratoColetivo::stgContratoCanDeleteRow(bool& CanDelete)
{
    // Keys typed behind the Delete wait for the question.
    CanDelete = MessageDlg(QStringLiteral("Confirma exclusão do registro?"), mtConfirmation, {mbYes, mbNo}) == mrYes;
}

void TfraContratoColetivo::stgContratoAutoDeleteRow()
{
    // After a deletion the memo is emptied, with signals blocked so no cell is written.
    const QSignalBlocker b(mmJustif);
    mmJustif->clear();
}

void TfraContratoColetivo::stgContratoSelectCell(int, int ARow)
{
    // Ignored while loading or while the columns are being rebuilt.
    if (carregando_ || !colunasProntas_)
        return;
    if (stgContrato->RowCount() <= 10)
        stgContrato->setFixedWidth(597);
    HabilitaFatorModerador(ARow);
}

void TfraContratoColetivo::stgContratoClickCell(int, int)
{
    // A click keeps the grid usable only with a plan chosen and a date selected.
    if (LayoutAtual())
        stgContrato->setEnabled(ChavePlano() != -1 && cbxPeriodo->currentIndex() >= 0);
}

void TfraContratoColetivo::stgContratoCellsChanged()
{
    // Changes made by code (under carregando_) leave the factor button alone.
    if (!carregando_)
        HabilitaFatorModerador(stgContrato->Row());
}

void TfraContratoColetivo::stgContratoEnter()
{
    teclas_->Enter();
}

void TfraContratoColetivo::stgContratoExit()
{
    teclas_->Exit();
}

// ---- the justification memo ------------------------------------------------------------------

void TfraContratoColetivo::mmJustifEnter()
{
    // Focus and key events of the memo, sent by eventFilter, go to the key unit.
    teclas_->MemoEnter();
}

void TfraContratoColetivo::mmJustifExit()
{
    teclas_->MemoExit();
}

void TfraContratoColetivo::mmJustifKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    teclas_->MemoKeyDown(Key, Shift);
}

void TfraContratoColetivo::mmJustifKeyPress(QChar& Key)
{
    teclas_->MemoKeyPress(Key);
}

bool TfraContratoColetivo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mmJustif) {
        switch (event->type()) {
        case QEvent::FocusIn: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Focus moving because the window was switched or a popup opened is not an enter or
            // exit of the memo.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                Guarded([this] { mmJustifEnter(); });
            break;
        }
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                Guarded([this] { mmJustifExit(); });
            break;
        }
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(event);
            // Shift+Tab arrives as Key_Backtab; it is passed on as Tab with Shift, so the key unit
            // sees a single Tab key.
            int key = k->key() == Qt::Key_Backtab ? int(Qt::Key_Tab) : k->key();
            Qt::KeyboardModifiers mods = k->modifiers();
            if (k->key() == Qt::Key_Backtab)
                mods |= Qt::ShiftModifier;
            bool engolida = false;
            Guarded([&] {
                mmJustifKeyDown(key, mods);
                // The key unit swallows a key by setting it to 0.
                if (key == 0) {
                    engolida = true;
                    return;
                }
                QChar ch = KeyChar(k);
                // Keys without a character, and Ctrl combinations, are not passed on as
                // characters.
                if (ch.isNull() || (mods & Qt::ControlModifier))
                    return;
                mmJustifKeyPress(ch);
                // The character handler swallows it by nulling the character; a swallowed key is
                // accepted and never reaches the memo.
                engolida = ch.isNull();
            });
            if (engolida) {
                event->accept();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    // Other events, and keys not swallowed, go to the base class filter.
    return TfraModeloQuadroCadastro::eventFilter(watched, event);
}
