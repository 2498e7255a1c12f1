#pragma once
// Start-up registration of the outside services' SOAP declarations.
//
// The declaration units register their interfaces and types with the SOAP
// registries before anything else runs. C++ gives static initialisers of
// different files no order, so instead of each unit registering itself the
// client's `main` calls this routine first thing; it runs the units in their
// fixed order (SMS gateway, financing status, financing sales, the two
// scheduling services) once per process. Later calls do nothing.
namespace services {

void registerOutsideServices();

}  // namespace services
