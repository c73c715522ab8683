#pragma once

namespace verallo {

class TestBackend;

// Declares the columns of the server's tables, as the application reads them, so that a read naming a
// column the server does not have is refused even while the table is empty. A table's rows may carry more
// columns (what the procedures keep for themselves); those are readable too. Beside them, who reads which
// rows (ReadRule) and who writes the object store (StorageRule): a new table declares its rule here unless
// the default (the rows of the caller's businesses by "business_id") is what the server does.
void declareServerSchema(TestBackend& backend);

} // namespace verallo
