#pragma once
// The choice of one stored communication of an operator by date and sequence,
// as the validation, print and copy windows offer it: a date combo over the
// data module's period query (it shows PERIODOREAJ; the key, kept as item
// data, is DT_INIC_VIGN) and a sequence combo with the communications of the
// date shown, transmitted ones included. What the windows differ in is said
// when the dates are loaded: whether only dates with untransmitted
// communications are offered, and the layout family of the dates.
#include "platform/rtl/DateTime.h"

#include <QRect>
#include <QString>

class QComboBox;
class QLabel;
class QWidget;

// The code of the data module's current operator (empty without one).
QString CodigoOperadoraAtual();

class TEscolhaComunicado {
public:
    enum TDatas {
        dtTodas,              // every date of the family, transmitted or not
        dtNaoTransmitidas,    // only dates that hold an untransmitted communication
    };
    // familiaNaSequencia: the sequences are those of the family of the dates
    // (the copy window's two families); otherwise every sequence of the date.
    TEscolhaComunicado(QComboBox* datas, QComboBox* sequencias, TDatas quais, bool familiaNaSequencia = false);

    // A labelled combo of such a window, the label above it as its buddy.
    static QComboBox* CriaCombo(QWidget* pai, const char* nome, const QString& dica, QRect onde,
                                const QString& rotulo, QRect ondeRotulo, QLabel** criado = nullptr);

    // The operator's dates of the family ("3": layout "3.0.0" on; "2":
    // before it), the first one shown with its sequences.
    void CarregaDatas(const QString& operadora, const QString& familia = QStringLiteral("3"));
    // The sequences of the date shown (its close-up).
    void CarregaSequencias();

    // The key of the date shown (0 when none).
    TDateTime KeyValue() const;
    void SetKeyValue(TDateTime data);
    bool TemData() const;
    bool TemSequencia() const;
    // The integer of the sequence chosen (blanks allowed), 0 when none is.
    int Sequencia() const;

private:
    QComboBox* datas_;
    QComboBox* sequencias_;
    TDatas quais_;
    bool familiaNaSequencia_;
    QString operadora_;
    QString familia_ = QStringLiteral("3");
};
