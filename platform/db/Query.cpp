#include "platform/db/Query.h"

#include "platform/db/ConexaoInterna.h"
#include "platform/rtl/Exceptions.h"

#include <sqlite3.h>

void TQuery::SetSQL(const QString& text)
{
    Close();
    sql_ = text.split(QLatin1Char('\n'));
}

TParams& TQuery::Params()
{
    const QString text = SQLText();
    if (text != parsedFor_) {
        if (paramCheck_)
            params_.ParseSQL(text);
        else
            params_.Clear();
        parsedFor_ = text;
    }
    return params_;
}

TQuery::~TQuery()
{
    LiberaComando();
}

void TQuery::LiberaComando()
{
    ForgetCursor(comando_);
    sqlite3_finalize(comando_);
    comando_ = nullptr;
    banco_ = nullptr;
    textoComando_.clear();
}

void TQuery::DoOpen()
{
    TConnection& c = Conn();
    const QString texto = SQLText();
    // Pages that reopen the same query for every row pay the preparation once.
    // A forward-only walk names its columns before its first step, so its
    // statement is prepared afresh: one kept from before a change of the
    // schema would still show the old columns.
    if (!comando_ || banco_ != TConexaoInterna::Handle(c) || texto != textoComando_ || ForwardOnly()) {
        LiberaComando();
        comando_ = TConexaoInterna::Prepare(c, texto);
        banco_ = TConexaoInterna::Handle(c);
        textoComando_ = texto;
        if (vigia_ != &c) {
            if (vigia_)
                disconnect(vigia_, nullptr, this, nullptr);
            vigia_ = &c;
            // Closing leaves the handle waiting for its statements; a reopened
            // connection may get the same address back.
            connect(&c, &TConnection::connectionChanged, this, [this] { LiberaComando(); });
            connect(&c, &QObject::destroyed, this, [this] {
                LiberaComando();
                vigia_ = nullptr;
            });
        }
    }
    sqlite3_reset(comando_);
    sqlite3_clear_bindings(comando_);
    try {
        TConexaoInterna::Bind(c, comando_, Params());
        LoadFrom(comando_);
    } catch (...) {
        ForgetCursor(comando_);
        sqlite3_reset(comando_);
        throw;
    }
    // Nothing stays active between calls; a forward-only walk resets the
    // statement at its end and on close.
    if (!ForwardOnly())
        sqlite3_reset(comando_);
}

int TQuery::ExecSQL()
{
    Close();
    TConnection& c = Conn();
    rowsAffected_ = c.Execute(SQLText(), Params());
    return rowsAffected_;
}
