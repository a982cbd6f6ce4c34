#pragma once
// The communications of the entry tests, made printable: the current operator
// chosen in tblOper with a CNPJ, the first communication's rows told apart
// (the first with franchise items, the second without), and an output that
// keeps the pages each preview or print was handed.
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "tests/entry/ComunicadosDeTeste.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace conferencia_teste {

using comunicados_teste::kOper;

class SaidaGravada : public ReportOutputResponder {
public:
    SaidaGravada() : anterior_(SetReportOutputResponder(this)) {}
    ~SaidaGravada() override { SetReportOutputResponder(anterior_); }
    SaidaGravada(const SaidaGravada&) = delete;
    SaidaGravada& operator=(const SaidaGravada&) = delete;

    void Preview(TReport& report) override { Grava(QStringLiteral("preview"), report); }
    void Print(TReport& report) override { Grava(QStringLiteral("print"), report); }

    QStringList chamadas;  // "preview" / "print", with the report's objectName
    std::vector<TReportPage> paginas;  // of the last call

    // The texts an element printed on every page, in order.
    QStringList Textos(const QString& nome) const
    {
        QStringList t;
        for (const TReportPage& p : paginas)
            t << p.Texts(nome);
        return t;
    }
    std::vector<const TReportItem*> Itens(const QString& nome) const
    {
        std::vector<const TReportItem*> v;
        for (const TReportPage& p : paginas)
            for (const TReportItem* i : p.FindAll(nome))
                v.push_back(i);
        return v;
    }

private:
    void Grava(const QString& modo, TReport& report)
    {
        chamadas << modo + u':' + report.objectName();
        paginas = report.Pages();
    }
    ReportOutputResponder* anterior_;
};

class ConferenciaDeTeste : public comunicados_teste::ComunicadosDeTeste {
protected:
    void SetUp() override
    {
        ComunicadosDeTeste::SetUp();
        db_.Execute("UPDATE TB_OPERADORA SET CD_CNPJ_OPER = '01234567000189' WHERE NR_REGS_OPER = ?", {kOper});
        // Plan 1, adjustment 1 of the first communication has items; plan 2's
        // row has none, no reason and another scope.
        db_.Execute("UPDATE TB_REAJUSTE SET LG_INT_FRANQ_COPART = 'S', CD_UF_CONTRATO_MAJO = 'M' "
                    "WHERE SEQ_PLANO = 1 AND NR_CONTRATO = 'C-1'");
        db_.Execute("UPDATE TB_REAJUSTE SET CD_MOTIVO_REAJUSTE = 0, LG_REAJUSTE_LINEAR = 'N', IN_PATR = 3 "
                    "WHERE NR_CONTRATO = 'C-2'");
        dm_->tblOper->Open();
        dm_->tblOper->Locate(QStringLiteral("NR_REGS_OPER"), kOper);
    }

    // The communication printed, as the print window leaves the data module.
    // A report's own communication and rows, opened as the print window opens
    // them for a layout.
    void AbreComunicado(int sequencia = 1, int leiaute = 0)
    {
        comunicado_.reset(dm_->NovaConsulta(QStringLiteral("qryTxComunicado"), nullptr));
        dm_->AbreComunicadoImpressao(*comunicado_, kOper, Data(2004, 1, 31), sequencia);
        reajustes_.reset(dm_->NovaJuncao(nullptr));
        dm_->AbreReajustesImpressao(*reajustes_, kOper, Data(2004, 1, 31), sequencia, leiaute);
    }

    std::unique_ptr<TQuery> comunicado_, reajustes_;

    SaidaGravada saida_;
};

}  // namespace conferencia_teste
