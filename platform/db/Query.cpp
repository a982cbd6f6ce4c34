#include "platform/db/Query.h"

#include "platform/db/Connection.h"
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

namespace {
struct Stmt {
    sqlite3_stmt* s;
    ~Stmt() { sqlite3_finalize(s); }
};
}  // namespace

void TQuery::DoOpen()
{
    TConnection& c = Conn();
    Stmt st{c.Prepare(SQLText())};
    c.Bind(st.s, Params());
    LoadFrom(st.s);
}

int TQuery::ExecSQL()
{
    Close();
    TConnection& c = Conn();
    rowsAffected_ = c.Execute(SQLText(), Params());
    return rowsAffected_;
}
