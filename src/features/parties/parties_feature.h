#pragma once

namespace verallo {

struct AppRegistry;

// Registers the shop's people: the customer book ("/mas/clientes") with a customer's page
// ("/mas/clientes/:id"), what customers owe ("/mas/por-cobrar"), and the suppliers ("/mas/proveedores") with
// a supplier's page ("/mas/proveedores/:id").
void registerPartiesFeature(AppRegistry& app);

} // namespace verallo
