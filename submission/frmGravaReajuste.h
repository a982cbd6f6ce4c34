#pragma once
// The window in which the user picks which untransmitted communication of the
// current operator to submit (date of layout "3.0.0" or later, sequence) and
// how: through the transmitter program (password) or as a file for manual
// delivery (destination folder). Its write button runs the submission writer;
// the writer's pre-write checks put their rows on the validation page's grid,
// which the window receives from whoever creates it.
//
// Created, shown modally and freed for each use. The user may write several
// communications while it is open: after each write the lists are rebuilt, so
// a transmitted communication leaves them.
#include "app/udmKWS.h"  // the window's state: TEstadoGravacao (DataGravacao, SequenciaGravacao)
#include "platform/rtl/DateTime.h"
#include "platform/ui/Form.h"

#include <QString>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TCrc32;
class TDirectoryEdit;
class TExtStringGrid;
class TGravaReajuste;
class TGzip;
class TJQT;

class TfrmGravaReajuste : public TForm {
    Q_OBJECT
public:
    // gradeErros is the validation page's error grid; the program-wide data
    // module must exist.
    explicit TfrmGravaReajuste(TExtStringGrid* gradeErros, QWidget* parent = nullptr);
    ~TfrmGravaReajuste() override;

    QGroupBox* rgTipoTransmissao = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* dblcbxData = nullptr;  // shows PERIODOREAJ; the key (item data) is DT_INIC_VIGN
    QLabel* Label5 = nullptr;
    QComboBox* cbSequencia = nullptr;
    QLabel* lbDiretorioDestino = nullptr;
    TDirectoryEdit* diredDestino = nullptr;
    QLabel* lbSenha = nullptr;
    QLineEdit* edSenha = nullptr;
    QPushButton* btnCria = nullptr;
    QPushButton* btnCancela = nullptr;
    QPlainTextEdit* dbmmJustTec = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    TGzip* gzReajuste = nullptr;
    TCrc32* Crc321 = nullptr;
    TJQT* JQT1 = nullptr;

    // The mode: 0 transmission, 1 manual.
    int Modo() const { return modo_; }
    // The radio group's index (selecting does not run its click handler).
    int ItemIndex() const;
    void SetItemIndex(int index);
    // The key of the date shown (0 when none).
    TDateTime KeyValue() const;
    void SetKeyValue(TDateTime data);
    // The folder the destination returns to at each activation; the
    // executable's folder unless the caller says otherwise.
    QString DiretorioExecutavel() const { return dirExe_; }
    void SetDiretorioExecutavel(const QString& dir) { dirExe_ = dir; }
    // The system table's texts read at activation.
    QString VersaoSistemaTabela() const;
    QString VersaoBancoTabela() const;
    // The writer behind the write button.
    TGravaReajuste& Gravador() const { return *gravador_; }

    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormActivate(QObject* Sender);
    void FormClose(QObject* Sender, TCloseAction& Action);
    void dblcbxDataCloseUp(QObject* Sender);
    void rgTipoTransmissaoClick(QObject* Sender);
    void btnCriaClick(QObject* Sender);
    void btnCancelaClick(QObject* Sender);

    void SelecionaPeriodoReajuste();
    void PreparaComboSeq();
    void MostraControlesModo(bool transmissao);
    bool ValidaGravacao();

private:
    QString CodigoOperadora() const;
    void AtualizaBotaoGravar();

    TGravaReajuste* gravador_ = nullptr;
    QButtonGroup* modos_ = nullptr;
    int modo_ = 0;
    QString dirExe_;
};
