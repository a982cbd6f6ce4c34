#pragma once
// The main window: its life from the first showing (the connection to the
// database, its upgrade and version check) to the orderly shutdown.
#include "platform/ui/Form.h"

#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class TfrmSplash;

class TfrmPrincipal : public TMainForm {
    Q_OBJECT
public:
    explicit TfrmPrincipal(QWidget* parent = nullptr);
    ~TfrmPrincipal() override;

    QMenu* mmReajuste;
    QAction* mmSelecionaOperadora;

    // The start-up window whose bar the first connection moves; it is closed
    // when that connection ends.
    void SetSplash(TfrmSplash* splash);
    // Where "KVD.INI" lives; the executable's directory unless a test says otherwise.
    const QString& DiretorioExecutavel() const { return dirExe_; }
    void SetDiretorioExecutavel(const QString& dir);
    // The pause between the closing window's steps.
    void SetPausaFinaliza(int ms) { pausaFinaliza_ = ms; }

    // The base-directory window, run when an activation finds no connection;
    // true when the user chose a directory. Installed by the program.
    std::function<bool(QWidget* parent)> SelecionaDiretorio;
    // The operator registration for a database without operators.
    std::function<void(QWidget* parent)> CadastraOperadora;

    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose(TCloseAction& action);

    void ConectaBanco();
    bool CompactaBanco(const QString& fileName);
    bool VerificaCamposItem();

    const QString& Operadora() const { return operadora_; }
    const QString& CNPJOperadora() const { return cnpj_; }
    bool Abortado() const { return abortado_; }

private:
    void SetProgresso(int posicao);
    void AplicaEstadoMenus();
    void EncerraSplash();

    QPointer<TfrmSplash> splash_;
    QString dirExe_;
    QString operadora_, cnpj_;
    bool abortado_ = false;
    bool conectando_ = false;
    bool ativacaoPendente_ = false;
    bool fechando_ = false;
    int pausaFinaliza_ = 150;
};

// The one main window of a run.
inline TfrmPrincipal* frmPrincipal = nullptr;
