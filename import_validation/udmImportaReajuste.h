#pragma once
// The staging data of one communication import: the lines of the file by kind
// (cdsC1 .. cdsC9), the contracts that passed every check (cdsImportacao,
// backed by the staging file "Importacao.cds" in the temporary folder) and
// their franchise items (cdsItemDespReaj).
//
// The rows themselves do not travel through these datasets: a 100,000-contract
// file would be held three times over. The reader (TLeitorReajuste) keeps the
// file once, as bytes, with where each line starts and its kind; a contract
// that passed its checks keeps only the numbers and dates they converted
// (`Convertido`), and its texts and items are read again from its lines when
// it is stored, in the import's one transaction. The datasets are still
// created, emptied and closed as the import's steps give them, and the
// staging file is made and removed, so that the windows around them behave as
// before; they stay empty.
#include <QObject>
#include <QString>

class TClientDataSet;
class TConnection;

class TdtmImportaReajuste : public QObject {
    Q_OBJECT
public:
    explicit TdtmImportaReajuste(TConnection* conexao, QObject* parent = nullptr);
    ~TdtmImportaReajuste() override;

    TClientDataSet* cdsC1;
    TClientDataSet* cdsC2;
    TClientDataSet* cdsC3;
    TClientDataSet* cdsC4;
    TClientDataSet* cdsC9;
    TClientDataSet* cdsImportacao;
    TClientDataSet* cdsItemDespReaj;

    // Closes every staging dataset and opens them all again empty, the
    // contracts on a fresh staging file.
    void PreparaImportacao();
    // The file behind cdsImportacao (empty before the first preparation).
    QString ArquivoImportacao() const { return arquivoImportacao_; }

    void DataModuleDestroy();

private:
    QString arquivoImportacao_;
};
