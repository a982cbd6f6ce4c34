#pragma once
// The general conference report of a communication: the column titles once,
// every row with its contract, plan name and registration; coverage headings
// among the items print bold without values.
#include "import_validation/RelConferenciaReajuste.h"

class TfrmRelReajusteGeral : public TRelConferenciaReajuste {
    Q_OBJECT
public:
    TfrmRelReajusteGeral(TdmKWS& dm, const TDataSet& comunicado, TDataSet& reajustes, QWidget* parent = nullptr);
};
