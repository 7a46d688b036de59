#pragma once

#include "core/Database.h"

#include <QVariantList>

// The first row a statement returns, every column; empty when there is none.
inline QVariantList Row(const QString &sql)
{
    Recordset rst;
    rst.Open(sql, gcnDB);
    QVariantList values;
    if (!rst.Eof())
        for (int i = 0; i < rst.FieldCount(); ++i)
            values << rst.Field(i);
    return values;
}
