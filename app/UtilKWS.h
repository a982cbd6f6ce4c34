#pragma once
// The record validator of stored adjustments and the rows it writes to an
// error grid, the duplicate-contract warning, the plan check digit and a few
// small helpers shared by the entry, import, validation and submission code.
//
// The validator reads the current row of the data module's plan x adjustment
// join (dmKWS->qryReajContr), which the caller positions; it never moves it.
#include "platform/rtl/DateTime.h"

#include <QString>

class TClientDataSet;
class TExtStringGrid;

namespace UtilKWS {

// Check digit of a plan registration number: nine digits (more characters may
// follow). Anything that does not convert gives false.
bool ValidaRegistroPlano(const QString& registro);

// True when the text is a date in the short date format (dd/mm/yyyy).
bool DataValida(const QString& texto);

// The system's temporary folder, ending in a separator.
QString DiretorioTemporario();

// Creates the dataset empty from its field definitions; when the file does not
// exist yet in the temporary folder it is written there empty. Returns the
// file's full name. Leading separators of nomeArquivo are ignored.
QString CriaArquivoTemporario(TClientDataSet& dataSet, const QString& nomeArquivo);

// True when the text holds any of "0".."9".
bool ContemDigito(const QString& texto);

// Error grid: column 1 plan registration, 2 plan name, 3 contract, 4 message.
// The message goes to the last row when its column 4 is empty, else to a new
// row at the end. With context, columns 1 to 3 are filled too (the
// registration from the current qryReajContr row).
void IncluiMensagemGrade(TExtStringGrid& grade, const QString& mensagem, bool comContexto,
                         const QString& nomePlano, const QString& contrato);

// Checks the current qryReajContr row and its franchise items, adding one
// error-grid row per problem found; true when it added none. Database errors
// propagate after the rows already added.
bool ValidaDadosReajuste(TExtStringGrid& grade, const QString& nomePlano, const QString& contrato);

// One warning row for each contract entered more than once with the same
// modality in the plan of the communication.
void VerificaContratosDuplicados(TExtStringGrid& grade, const QString& operadora, TDateTime data, int sequencia,
                                 int plano);

}  // namespace UtilKWS
