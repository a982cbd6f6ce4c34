#pragma once
// What the tests of each import share, the reader's and the window's alike:
// a fresh program state, a temporary database with the operators and plans
// the files meet, the program's data module on it, a folder of the test's own
// for the file (and, for the communication import, for the staging file),
// and the file written there.
#include "app/udmKWS.h"
#include "tests/import_validation/ArquivoReajusteDeTeste.h"
#include "tests/import_validation/ArquivoSemReajusteDeTeste.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace kvd_teste {

class BaseImportacao : public ::testing::Test {
protected:
    // The rows of the database before the data module connects.
    virtual void PreencheBanco() = 0;
    void SetUp() override
    {
        ReiniciaEstadoPrograma();
        PreencheBanco();
        dm_ = std::make_unique<TdmKWS>();
        dmKWS = dm_.get();
        db_.Conecta(*dm_->adoconKWS);
    }
    void TearDown() override
    {
        ReiniciaEstadoPrograma();
        dm_.reset();
    }

    // Writes the bytes as the file to import.
    void Escreve(const QByteArray& bytes)
    {
        QFile f(arquivo_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    int Conta(const char* tabela) const
    {
        return db_.Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(tabela)).toInt();
    }
    QString Texto(const QString& sql) const { return db_.Scalar(sql).toString(); }

    TempDatabase db_;
    QTemporaryDir dir_;
    std::unique_ptr<TdmKWS> dm_;
    QString arquivo_;
};

// The communication import: the active operator with an old name, another
// operator with plan 7, and the program's version; the staging file lives in
// the test's folder.
class BaseImportaReajuste : public BaseImportacao {
protected:
    void PreencheBanco() override
    {
        tmpAnterior_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", dir_.path().toLocal8Bit());
        VersaoSistema = QStringLiteral("3.1.5");
        db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) VALUES (?, 'Antiga', ?), "
                    "('000002', 'Outra', NULL)",
                    {arquivo_reajuste::kOper, arquivo_reajuste::kCnpj});
        db_.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (7, '000002', 'De outra', '111111111')");
        arquivo_ = dir_.path() + QStringLiteral("/comunicado.txt");
    }
    void TearDown() override
    {
        BaseImportacao::TearDown();
        if (tmpAnterior_.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpAnterior_);
    }

    QByteArray tmpAnterior_;
};

// The no-adjustment import: another operator (the current one of the main
// window), a plan of the file's operator and one of the other.
class BaseImportaSemReajuste : public BaseImportacao {
protected:
    void PreencheBanco() override
    {
        db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) VALUES "
                    "('000002', 'Atual', '99888777000166')");
        db_.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (4, ?, 'Nome antigo', '123456781'), "
                    "(7, '000002', 'De outra', '111111111')",
                    {arquivo_sem_reajuste::kOper});
        arquivo_ = dir_.path() + QStringLiteral("/semreajuste.txt");
    }
};

}  // namespace kvd_teste
