#pragma once
// A push button of a fixed-layout window: named for the tests, hinted, at its
// place, and never the default button merely because it has the focus.
#include <QRect>
#include <QString>

class QPushButton;
class QWidget;

QPushButton* CriaBotao(QWidget* pai, const char* nome, const QString& texto, const QString& dica, QRect onde);
