/*
 * Builds the about dialog: a white, auto-filled background with the shared program picture, a
 * large bold title, the name label, a version label and the descriptive text stacked top to
 * bottom. A single OK button accepts the dialog. FormCreate runs at the end of the constructor, so
 * the version text is already set when the dialog is first shown.
 */
#include "app/shell/Sobre.h"

#include "app/Utilitarios.h"
#include "app/shell/Splash.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

TfrmSobre::TfrmSobre(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSobre"));
    setWindowTitle(QStringLiteral("Sobre"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgSobre"));
    // FiguraKVD returns an empty pixmap when the GIF cannot be read, so the label then shows
    // nothing and the dialog still opens.
    picture->setPixmap(FiguraKVD());
    picture->setAlignment(Qt::AlignCenter);
    auto* titulo = new QLabel(QStringLiteral("K V D"), this);
    QFont f = titulo->font();
    f.setPointSize(22);
    f.setBold(true);
    titulo->setFont(f);
    titulo->setAlignment(Qt::AlignCenter);
    auto* empresa = new QLabel(QStringLiteral("Quorbel"), this);
    empresa->setAlignment(Qt::AlignCenter);
    lblVersao = new QLabel(this);
    lblVersao->setObjectName(QStringLiteral("lblVersao"));
    lblVersao->setAlignment(Qt::AlignCenter);
    auto* texto = new QLabel(QStringLiteral("Este sistema coleta, junto às operadoras de planos privados de saúde,\n"
                                            "as informações necessárias à comunicação dos reajustes\n"
                                            "aplicados aos planos coletivos."),
                             this);
    texto->setAlignment(Qt::AlignCenter);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(titulo);
    layout->addWidget(empresa);
    layout->addWidget(lblVersao);
    layout->addWidget(texto);
    layout->addWidget(botoes);
    FormCreate();
}

void TfrmSobre::FormCreate()
{
    // The version text comes from Utilitarios::VersaoAplicativo, after the fixed "Versão " prefix.
    lblVersao->setText(QStringLiteral("Versão ") + Utilitarios::VersaoAplicativo());
}
