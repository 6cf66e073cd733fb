// Prints every user table of a database as JSON, read with the independent reader mdb-reader:
// {"tables": [{"name", "columns": [{"name", "type", "size"}], "rows": [[value, ...], ...]}, ...]}.
// A null stays null and an empty text stays "", so the tests can tell the two apart.
import { readFileSync } from "node:fs";
import MDBReader from "mdb-reader";

const path = process.argv[2];
if (!path) {
    process.stderr.write("usage: node read-tables.mjs FILE\n");
    process.exit(2);
}

const reader = new MDBReader(readFileSync(path));
const tables = reader.getTableNames().map((name) => {
    const table = reader.getTable(name);
    const columns = table.getColumns().map((c) => ({ name: c.name, type: c.type, size: c.size }));
    const names = columns.map((c) => c.name);
    const rows = table.getData().map((row) => names.map((n) => row[n]));
    return { name, columns, rows };
});
process.stdout.write(JSON.stringify({ tables }) + "\n");
