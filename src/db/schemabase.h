#pragma once
// Objects that come with a new database file before any upgrade runs: the base tables,
// their keys and indexes. The start-up upgrade adds the rest.
#include <QStringList>

namespace SchemaBase {

// CREATE TABLE / CREATE INDEX statements of the base tables, in the order they must run.
QStringList tableStatements();

} // namespace SchemaBase
