#pragma once
// Fills a new communication with the rows of another one (open in
// QryIncReajuste of the data module) and their franchise items, in one
// transaction: on any failure nothing of the copy stays, the new
// communication's header stays empty and the error is shown.
#include <QString>

// codigo: the operator; sequencia: SEQ_COMUNICADO of the new communication,
// whose date is DataComunicado; versaoOrigem: the source layout family, "3"
// or "2". True when everything was copied.
bool IncorporaComunicado(const QString& codigo, int sequencia, const QString& versaoOrigem);
