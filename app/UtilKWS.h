#pragma once
// The record validator of stored adjustments and the rows it writes to an
// error grid, the duplicate-contract warning, the plan check digit and a few
// small helpers shared by the entry, import, validation and submission code.
//
// The validator reads the current row of the plan x adjustment join it is
// given, which the caller positions; it never moves it.
#include "platform/rtl/DateTime.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TClientDataSet;
class TDataSet;
class TdmKWS;
class TExtStringGrid;

namespace UtilKWS {

// One row of an error grid: plan registration, plan name, contract, message.
struct TLinhaErro {
    QString registro, plano, contrato, mensagem;
    bool operator==(const TLinhaErro&) const = default;
};

class CamposReajuste;

// What the record checks read besides the adjustment row itself: the states,
// the item catalogue of the layout being handled, the rows' franchise items
// and their totals, and the first month an adjustment may apply in. A page
// that checks all the rows of a communication builds one for the whole
// communication and hands it to each call; a row of another communication is
// read on its own (DaLinha). The batch also remembers where the row's columns
// lie in the dataset it is given, for as long as that dataset keeps them.
class TLoteValidacao {
public:
    // Nothing read: no state, no catalogue, no items. Tests fill it by hand.
    TLoteValidacao();
    // Every row of one communication, read through the data module given.
    // The items' observation texts are kept only when asked for (the file
    // writer needs them; the checks only ask whether each is blank).
    enum class TObservacoes { SoPreenchimento, Textos };
    TLoteValidacao(TdmKWS& dm, const QString& operadora, TDateTime data, int sequencia,
                   TObservacoes observacoes = TObservacoes::SoPreenchimento);
    // What the checks of the dataset's current row need, read through the data
    // module's own datasets (the item datasets stay open on that row's items).
    static TLoteValidacao DaLinha(TdmKWS& dm, const TDataSet& reajuste);
    TLoteValidacao(TLoteValidacao&&) noexcept;
    TLoteValidacao& operator=(TLoteValidacao&&) noexcept;
    ~TLoteValidacao();

    struct Item {
        QString codigo;
        double va = 0, vd = 0, pa = 0, pd = 0;
        bool temObservacao = false;  // the observation is not blank
        QString observacao;          // kept when the batch was asked for the texts
    };

    bool Cobre(const QString& operadora, TDateTime data, int sequencia) const;
    bool ExisteUF(const QString& uf) const { return ufs_.contains(uf); }
    // The total of the row's item values is above zero.
    bool TemValor(int plano, int reajuste);
    // The row's items. A batch of a whole communication reads them as the
    // rows ask, from one statement in the order of plan and adjustment, and
    // holds only the row last asked for: rows that come in that order within
    // each plan are read in step; any other row starts the reading again at
    // its own key.
    std::vector<Item> Itens(int plano, int reajuste);
    // The same items without a copy: valid until another row is asked for.
    const std::vector<Item>& ItensDaLinha(int plano, int reajuste);
    const std::vector<QString>& Catalogo() const { return catalogo_; }
    TDateTime InicioAplicacoes() const { return inicioAplicacoes_; }

    void IncluiUF(const QString& uf) { ufs_.insert(uf); }
    void SetCatalogo(std::vector<QString> catalogo) { catalogo_ = std::move(catalogo); }
    void SetItens(int plano, int reajuste, double total, std::vector<Item> itens);

    // Where the checked columns lie in the dataset (found again when it changes).
    const CamposReajuste& Campos(const TDataSet& reajuste);

private:
    QString operadora_;
    TDateTime data_ = 0;
    int sequencia_ = 0;
    TDateTime inicioAplicacoes_ = 0;
    QSet<QString> ufs_;
    std::vector<QString> catalogo_;
    // Filled by hand.
    QHash<std::pair<int, int>, double> valores_;
    QHash<std::pair<int, int>, std::vector<Item>> itens_;
    // The reading of a whole communication's items.
    struct TLeituraItens;
    std::unique_ptr<TLeituraItens> leitura_;
    std::unique_ptr<CamposReajuste> campos_;
};

// Check digit of a plan registration number: nine digits (more characters may
// follow). Anything that does not convert gives false.
bool ValidaRegistroPlano(const QString& registro);

// What tells one plan of an operator from another: the registration number,
// and for a plan without registration ("999999999") its name too, both in
// full upper case ("ç" and "ã" fold as well), so that names differing only in
// case are one plan. The import finds stored plans by it and the plan window
// refuses a second plan with the same.
QString ChavePlano(const QString& registro, const QString& nome);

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
// registration from the current row of `reajuste`, none without it).
void IncluiMensagemGrade(TExtStringGrid& grade, const QString& mensagem, bool comContexto,
                         const QString& nomePlano, const QString& contrato, const TDataSet* reajuste);

// The record checks of the dataset's current plan x adjustment row and its
// franchise items, one row per problem, in the checks' order. Reads only its
// arguments; the rows found before a failure (a column missing, a percentage
// that does not convert) are in linhas when it raises.
void VerificaReajuste(const TDataSet& reajuste, const QString& nomePlano, const QString& contrato,
                      TLoteValidacao& lote, std::vector<TLinhaErro>& linhas);
std::vector<TLinhaErro> VerificaReajuste(const TDataSet& reajuste, const QString& nomePlano,
                                         const QString& contrato, TLoteValidacao& lote);

// Appends the rows to the error grid as IncluiMensagemGrade does, with context.
void IncluiLinhasGrade(TExtStringGrid& grade, const std::vector<TLinhaErro>& linhas);

// Checks the dataset's current plan x adjustment row and its franchise items,
// adding one error-grid row per problem found; true when it added none.
// Database errors propagate after the rows already added. A batch that does
// not hold the row's communication is not used; the row is then read on its own.
bool ValidaDadosReajuste(TExtStringGrid& grade, const TDataSet& reajuste, const QString& nomePlano,
                         const QString& contrato, TLoteValidacao* lote = nullptr);
// The same checks of the dataset's current row, the rows appended to linhas
// (those found before a failure included) instead of a grid.
bool ValidaDadosReajuste(std::vector<TLinhaErro>& linhas, const TDataSet& reajuste, const QString& nomePlano,
                         const QString& contrato, TLoteValidacao* lote);

// One warning row for each contract entered more than once with the same
// modality in the plan of the communication, labelled with the plan of the
// join's current row.
void VerificaContratosDuplicados(TExtStringGrid& grade, const QString& operadora, TDateTime data, int sequencia,
                                 int plano, const TDataSet& reajuste);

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
