// The staging data module: every preparation starts from empty datasets, and
// the staging file never outlives the module.
#include "import_validation/udmImportaReajuste.h"

#include "app/UtilKWS.h"
#include "platform/db/ClientDataSet.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(udmImportaReajuste, AStaleStagingFileBringsNoRowsBackAndIsGoneWithTheModule)
{
    QTemporaryDir dir;
    const QByteArray anterior = qgetenv("TMPDIR");
    qputenv("TMPDIR", dir.path().toLocal8Bit());
    const QString arquivo = UtilKWS::DiretorioTemporario() + QStringLiteral("Importacao.cds");
    {
        // What a run that never closed its window would have left.
        TdtmImportaReajuste velho(nullptr);
        velho.PreparaImportacao();
        velho.cdsImportacao->Append();
        velho.cdsImportacao->FieldByName(QStringLiteral("nr_plano")).SetAsString(QStringLiteral("123456781"));
        velho.cdsImportacao->Post();
        velho.cdsImportacao->SaveToFile(arquivo);
        ASSERT_TRUE(QFile::exists(arquivo));

        TdtmImportaReajuste dtm(nullptr);
        dtm.PreparaImportacao();
        EXPECT_EQ(dtm.ArquivoImportacao(), arquivo);
        for (TClientDataSet* c : {dtm.cdsImportacao, dtm.cdsItemDespReaj, dtm.cdsC1, dtm.cdsC2, dtm.cdsC3, dtm.cdsC4,
                                  dtm.cdsC9}) {
            EXPECT_TRUE(c->Active()) << c->objectName().toStdString();
            EXPECT_TRUE(c->IsEmpty()) << c->objectName().toStdString();
        }
        // Rows of one preparation are gone at the next.
        dtm.cdsC2->Append();
        dtm.cdsC2->Post();
        dtm.PreparaImportacao();
        EXPECT_TRUE(dtm.cdsC2->IsEmpty());
        EXPECT_NE(dtm.cdsC2->FindField(QStringLiteral("CodigoPlanoOperadora")), nullptr);
    }
    EXPECT_FALSE(QFile::exists(arquivo));
    if (anterior.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", anterior);
}

}  // namespace
