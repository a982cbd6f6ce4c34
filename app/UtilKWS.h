#pragma once
// The record validator of stored adjustments and the rows it writes to an
// error grid, the duplicate-contract warning, the plan check digit and a few
// small helpers shared by the entry, import, validation and submission code.
//
// The validator reads the current row of the data module's plan x adjustment
// join (dmKWS->qryReajContr), which the caller positions; it never moves it.
#include "platform/rtl/DateTime.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class TClientDataSet;
class TDataSet;
class TExtStringGrid;

namespace UtilKWS {

// The reads that the record validator makes alike for every row of one
// communication, made once for all of them: the states, the item catalogue
// of the layout being handled, and every row's franchise items and their
// total. A page that checks all the rows of a communication builds one and
// hands it to each call; a row of another communication is read on its own.
class TLoteValidacao {
public:
    TLoteValidacao(const QString& operadora, TDateTime data, int sequencia);

    struct Item {
        QString codigo;
        double va = 0, vd = 0, pa = 0, pd = 0;
        bool temObservacao = false;
        QString observacao;  // as the dataset's field reads it (null reads empty)
    };

    bool Cobre(const QString& operadora, TDateTime data, int sequencia) const;
    bool ExisteUF(const QString& uf) const { return ufs_.contains(uf); }
    // The total of the row's item values is above zero.
    bool TemValor(int plano, int reajuste) const { return valores_.value({plano, reajuste}, 0.0) > 0; }
    const std::vector<Item>& Itens(int plano, int reajuste) const;
    const std::vector<QString>& Catalogo() const { return catalogo_; }

private:
    QString operadora_;
    TDateTime data_;
    int sequencia_;
    QSet<QString> ufs_;
    std::vector<QString> catalogo_;
    QHash<std::pair<int, int>, double> valores_;
    QHash<std::pair<int, int>, std::vector<Item>> itens_;
    std::vector<Item> nenhum_;
};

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
bool ValidaDadosReajuste(TExtStringGrid& grade, const QString& nomePlano, const QString& contrato,
                         const TLoteValidacao* lote = nullptr);

// One warning row for each contract entered more than once with the same
// modality in the plan of the communication.
void VerificaContratosDuplicados(TExtStringGrid& grade, const QString& operadora, TDateTime data, int sequencia,
                                 int plano);

// What the submission files can hold: they are written in Windows-1252, and
// any other character would reach the agency as "?", unlike what the user sees
// and prints.
// "Erro: O campo "<campo>"<onde> contém caracteres que não podem ser gravados
// no arquivo: "x", "y"" (at most five shown, a pair of surrogates as one), or
// empty when the whole text can be written as typed.
QString ErroCodigoArquivo(const QString& texto, const QString& campo, const QString& onde = QString());
// One such message for each field of the operator's row (code, CNPJ, name)
// that the files cannot hold.
QStringList ErrosCodigoOperadora(const TDataSet& operadora);
// One such message for each field of the current no-adjustment contract row
// (plan registration, plan name, contract) that the file cannot hold, naming
// the contract and its plan.
QStringList ErrosCodigoSemReajuste(const TDataSet& contrato);

}  // namespace UtilKWS
