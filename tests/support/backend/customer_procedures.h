#pragma once

namespace verallo {

class TestBackend;
struct DemoShop;

// The customer book of the server: "list_customers", "customer_sales", "upsert_customer" and
// "delete_customer" (administrators only), and "set_sale_customer". What a customer owes and has bought is
// computed from the completed sales of the table "sales" that name the customer ("customer_id"): pending
// ones are owed. Customers live in the table "customers"; a removed customer leaves the book and its sales
// lose the link, not their history.
void installCustomerProcedures(TestBackend& backend);

// Gives the demo shop a few customers and credit sales of different ages: one owing for a day, one owing
// for two weeks past a limit of 0, one owing for over a month, one paid up with a phone, and a credit sale
// without a customer. Call after seedDemoShop; the sales take the first numbers.
void seedDemoCustomers(TestBackend& backend, const DemoShop& shop);

} // namespace verallo
