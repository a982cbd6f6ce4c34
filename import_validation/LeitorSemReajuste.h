#pragma once
// The import of a no-adjustment list, without a window: a text file naming,
// for one operator and one year, the contracts of its plans that had no price
// adjustment ("S1" header, "S2" contract, "S9" trailer). It stops at the
// first problem and keeps no error list: the messages to show are its result.
// The whole file is stored in one transaction, as the year's no-adjustment
// communication with its contracts, so that it shows on the no-adjustment
// pages; a failure leaves nothing of it.
#include "app/udmKWS.h"

#include <QString>
#include <vector>

class TLeitorSemReajuste {
public:
    enum class TResultado {
        Ilegivel,      // the file could not be read
        Vazio,         // nothing in it
        Interrompido,  // no header, or a year already transmitted: nothing written
        Formato,       // a line or a count out of the layout: nothing written
        Falha,         // a field that does not convert, a database failure: nothing written
        Gravado,
    };
    enum class TTipoMensagem { Erro, Aviso, Informacao };
    struct TMensagem {
        QString texto;
        TTipoMensagem tipo;
    };

    explicit TLeitorSemReajuste(TdmKWS& dm);

    // Reads, checks and stores the file; Mensagens() are then the boxes to
    // show, in order.
    TResultado Importa(const QString& arquivo);
    const std::vector<TMensagem>& Mensagens() const { return mensagens_; }

private:
    // Stores the lines inside the open transaction; raises on a field that
    // does not convert and on database failures.
    TResultado Grava(const QString& texto, const std::vector<qsizetype>& inicios);
    // One contract line of the year, its plan found or added among the
    // operator's plans.
    void GravaContrato(const QString& operadora, TDateTime data, TdmKWS::TPlanosImportacao& planos,
                       const QString& linha);
    void Mensagem(const QString& texto, TTipoMensagem tipo) { mensagens_.push_back({texto, tipo}); }

    TdmKWS& dm_;
    TConnection& con_;
    std::vector<TMensagem> mensagens_;
};
