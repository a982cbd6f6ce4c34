// A temporary database, the data module on it and the main window, started and
// torn down with the program-wide state at its start values.
#pragma once

#include "app/shell/principal.h"
#include "app/udmKWS.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <memory>

class JanelaPrincipalTeste : public ::testing::Test {
protected:
    JanelaPrincipalTeste() { ReiniciaEstadoPrograma(); }
    void CriaModulo()
    {
        dm_ = std::make_unique<TdmKWS>();
        dmKWS = dm_.get();
    }
    TfrmPrincipal& Principal(const QString& exeDir)
    {
        p_ = std::make_unique<TfrmPrincipal>();
        p_->SetDiretorioExecutavel(exeDir);
        p_->SetPausaFinaliza(0);
        return *p_;
    }
    TfrmPrincipal& Principal() { return Principal(db_.Dir()); }
    void TearDown() override
    {
        if (p_)
            p_->hide();
        p_.reset();
        ReiniciaEstadoPrograma();
        dm_.reset();
    }

    TempDatabase db_;
    std::unique_ptr<TdmKWS> dm_;
    std::unique_ptr<TfrmPrincipal> p_;
};
