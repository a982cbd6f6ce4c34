// The scoped transaction: what is not committed goes with the guard, nested
// guards are savepoints, and a guard never touches a level that is not its own.
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Exceptions.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

const QString kKey = QStringLiteral("&7!4+9=2^5");

class Transacao : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        arquivo_ = dir_.filePath(QStringLiteral("t.db"));
        TConnection::CreateDatabase(arquivo_, kKey, QStringLiteral("CREATE TABLE T (V TEXT);"));
        con_ = std::make_unique<TConnection>();
        con_->SetDatabaseName(arquivo_);
        con_->SetPassword(kKey);
        con_->Open();
    }
    void Insere(const QString& v) { con_->Execute(QStringLiteral("INSERT INTO T VALUES (?)"), {v}); }
    QStringList Valores()
    {
        TConnection leitor;
        leitor.SetDatabaseName(arquivo_);
        leitor.SetPassword(kKey);
        leitor.Open();
        QStringList r;
        for (const char* v : {"fora", "externa", "interna", "depois"})
            if (leitor.Execute(QStringLiteral("UPDATE T SET V = V WHERE V = ?"), {QString::fromLatin1(v)}) > 0)
                r << QString::fromLatin1(v);
        return r;
    }

    QTemporaryDir dir_;
    QString arquivo_;
    std::unique_ptr<TConnection> con_;
};

TEST_F(Transacao, WhatIsNotCommittedGoesWithTheGuardAndAnInnerFailureKeepsTheOuterLevel)
{
    try {
        TTransaction externa(*con_);
        Insere(QStringLiteral("externa"));
        throw std::runtime_error("falha");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(con_->InTransaction());
    EXPECT_EQ(Valores(), QStringList());

    {
        TTransaction externa(*con_);
        Insere(QStringLiteral("externa"));
        try {
            TTransaction interna(*con_);
            Insere(QStringLiteral("interna"));
            throw std::runtime_error("falha");
        } catch (const std::runtime_error&) {
        }
        // The inner failure took its own savepoint only.
        EXPECT_EQ(con_->TransactionLevel(), 1);
        EXPECT_TRUE(externa.Active());
        externa.Commit();
        EXPECT_FALSE(externa.Active());
    }
    EXPECT_EQ(Valores(), QStringList{QStringLiteral("externa")});
}

// A guard whose level was ended around it leaves the levels below it alone,
// and so does a guard committed with a level left open inside it.
TEST_F(Transacao, AGuardNeverEndsALevelBelowItsOwn)
{
    TTransaction fora(*con_);
    Insere(QStringLiteral("fora"));
    {
        TTransaction meio(*con_);
        TTransaction guarda(*con_);
        meio.Rollback();  // its level ended around it
        EXPECT_FALSE(guarda.Active());
    }
    EXPECT_EQ(con_->TransactionLevel(), 1);
    {
        TTransaction guarda(*con_);
        Insere(QStringLiteral("externa"));
        TTransaction deixada(*con_);  // left open inside it
        Insere(QStringLiteral("interna"));
        guarda.Commit();
        EXPECT_FALSE(deixada.Active());
    }
    EXPECT_EQ(con_->TransactionLevel(), 1);
    EXPECT_THROW(TTransaction().Commit(), EDatabaseError);
    fora.Commit();
    EXPECT_EQ(Valores(), (QStringList{QStringLiteral("fora"), QStringLiteral("externa")}));
}

// A guard left alive after the level around it was committed finds, when it
// goes, another transaction begun at its depth: not its own, so it stays.
TEST_F(Transacao, AGuardLeavesAnotherTransactionAtItsDepthAlone)
{
    std::optional<TTransaction> esquecida;
    {
        TTransaction externa(*con_);
        esquecida.emplace(*con_);
        Insere(QStringLiteral("interna"));
        externa.Commit();
    }
    TTransaction fora(*con_);
    TTransaction depois(*con_);  // the depth the forgotten guard began at
    Insere(QStringLiteral("depois"));
    EXPECT_FALSE(esquecida->Active());
    esquecida.reset();
    EXPECT_TRUE(depois.Active());
    EXPECT_EQ(con_->TransactionLevel(), 2);
    depois.Commit();
    fora.Commit();
    EXPECT_EQ(Valores(), QStringList{QStringLiteral("depois")});
}

// A window's guard may outlive the connection it began on, and the
// connection may be opened again and begin a transaction of its own.
TEST_F(Transacao, AGuardLeavesTheTransactionOfAReopenedConnectionAlone)
{
    std::optional<TTransaction> antiga(std::in_place, *con_);
    Insere(QStringLiteral("externa"));
    con_->Close();
    con_->Open();
    TTransaction nova(*con_);
    Insere(QStringLiteral("depois"));
    EXPECT_FALSE(antiga->Active());
    EXPECT_THROW(antiga->Commit(), EDatabaseError);
    antiga.reset();
    EXPECT_TRUE(nova.Active());
    nova.Commit();
    EXPECT_EQ(Valores(), QStringList{QStringLiteral("depois")});
}

// When the engine cannot undo a level, the level stays counted: the level
// around it does not commit what was never undone.
TEST_F(Transacao, ALevelThatCannotBeRolledBackIsNotCommittedWithTheLevelAroundIt)
{
    TTransaction externa(*con_);
    Insere(QStringLiteral("externa"));
    {
        TTransaction interna(*con_);
        Insere(QStringLiteral("interna"));
        // Its savepoint merged into the one around it behind the guard's back.
        con_->Execute(QStringLiteral("RELEASE kvd_2"));
        EXPECT_THROW(interna.Rollback(), EDatabaseError);
        EXPECT_EQ(con_->TransactionLevel(), 2);
    }
    EXPECT_EQ(con_->TransactionLevel(), 2);
    EXPECT_THROW(externa.Commit(), EDatabaseError);
    EXPECT_FALSE(con_->InTransaction());
    EXPECT_EQ(Valores(), QStringList());
}

// A window's guard may outlive the connection it began on.
TEST_F(Transacao, AGuardOutlivingItsConnectionDoesNothing)
{
    TTransaction guarda(*con_);
    Insere(QStringLiteral("externa"));
    con_->Close();
    EXPECT_FALSE(guarda.Active());
    con_.reset();
    EXPECT_FALSE(guarda.Active());
    guarda.Rollback();
}

}  // namespace
