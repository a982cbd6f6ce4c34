#pragma once
// The parts the validation pages share: borderless panels, the panel shown
// while the checks run (its message, bold and larger, over a picture) and the
// footer with the print button at its right.
class QFrame;
class QLabel;
class QToolButton;
class QWidget;

// A panel without a frame, named for the tests.
QFrame* PainelSemBorda(QWidget* pai, const char* nome);

// pnlAguarda with lblAguarde "Aguarde o processamento das validações..." and
// imgAguarde, centred between stretches; quebraLinhas wraps the message.
QFrame* CriaPainelAguarde(QWidget* pai, bool quebraLinhas, QLabel*& lblAguarde, QLabel*& imgAguarde);

// Panel1 with Panel4 at its right holding sbtImprime ("Imprimir", hint
// "Imprime relatório de validação").
QFrame* CriaRodapeImpressao(QWidget* pai, QFrame*& Panel4, QToolButton*& sbtImprime);
