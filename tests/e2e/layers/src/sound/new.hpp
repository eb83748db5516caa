// A folder nobody placed in the table.
