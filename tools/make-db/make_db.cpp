// Builds the empty program database from its schema file:
//   make-db <schema.sql> <output.db>
// The database is written to a temporary file beside the output and renamed
// over it only when complete, so an interrupted build never leaves a half
// database behind.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

int fail(const std::string &message)
{
    std::fprintf(stderr, "make-db: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return fail("usage: make-db <schema.sql> <output.db>");
    const std::string schemaPath = argv[1];
    const std::string outputPath = argv[2];

    std::ifstream in(schemaPath, std::ios::binary);
    if (!in)
        return fail("cannot read " + schemaPath);
    std::stringstream text;
    text << in.rdbuf();
    const std::string schema = text.str();
    if (!sqlite3_complete(schema.c_str()))
        return fail(schemaPath + " does not end with a complete statement");

    const std::string tempPath = outputPath + ".tmp." + std::to_string(::getpid());
    ::unlink(tempPath.c_str());
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(tempPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        ::unlink(tempPath.c_str());
        return fail("cannot create " + tempPath + ": " + message);
    }
    char *error = nullptr;
    const std::string script = "BEGIN;\n" + schema + "\nCOMMIT;\n";
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        sqlite3_close(db);
        ::unlink(tempPath.c_str());
        return fail(schemaPath + ": " + message);
    }
    if (sqlite3_close(db) != SQLITE_OK) {
        ::unlink(tempPath.c_str());
        return fail("cannot finish " + tempPath);
    }
    if (std::rename(tempPath.c_str(), outputPath.c_str()) != 0) {
        ::unlink(tempPath.c_str());
        return fail("cannot move the database to " + outputPath);
    }
    return 0;
}
