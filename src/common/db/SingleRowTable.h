#pragma once
// Tables that hold a single row (the settings tables of both builds): reading
// the row into a record and replacing it inside a transaction.

#include "db/CSQLite3DB.h"

#include <openssl/crypto.h>

#include <exception>

namespace single_row {

// Runs body(db) between begin and commit of the calling thread's
// transaction. A body that returns false or throws CSQlite3Error rolls the
// transaction back (inside a caller's transaction that dooms the caller's
// commit). False then, and when the begin or the commit fails (a refused
// commit has rolled back already).
template <class Body>
bool inTransactionOrRollback(Body body)
{
    CSQLite3DB *db = CSQLite3DB::instance();
    try {
        if (!db->beginTransaction())
            return false;
    } catch (const CSQlite3Error &) {
        return false;
    }
    try {
        if (body(*db))
            return db->commitTransaction();
    } catch (const CSQlite3Error &) {
    }
    try {
        db->rollbackTransaction();
    } catch (const CSQlite3Error &) {
    }
    return false;
}

// Replaces the table's rows by one: deleteSql, then insertSql with values, in
// one transaction; on any failure the old row stays.
inline bool replaceRow(const char *deleteSql, const char *insertSql, const CSQLite3Values &values)
{
    return inTransactionOrRollback([&](CSQLite3DB &db) {
        return db.execDML(deleteSql) && db.execDML(insertSql, values);
    });
}

// Runs sql; when it gives a row of at least `columns` columns, fills a fresh
// Config from it with fill(Config &, CSQLite3Recordset &) and hands the record
// to store(const Config &), then wipes it. True also when there is no row
// (store is not called); false on a database error or a row with too few
// columns.
template <class Config, class Fill, class Store>
bool readRow(const char *sql, int columns, Fill fill, Store store)
{
    Config read;
    try {
        CSQLite3Recordset rows;
        if (!CSQLite3DB::instance()->query(sql, rows))
            return false;
        if (rows.eof())
            return true;
        if (rows.numFields() < columns)
            return false;
        fill(read, rows);
    } catch (const std::exception &) {
        OPENSSL_cleanse(&read, sizeof read);
        return false;
    }
    store(static_cast<const Config &>(read));
    OPENSSL_cleanse(&read, sizeof read);
    return true;
}

} // namespace single_row
