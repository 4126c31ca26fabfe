// Built-ins of services this platform does not have, by registration group.
#pragma once

void Ads_RegisterFunctions();
void Pictures_RegisterFunctions();
void Facebook_RegisterFunctions();
/// Analytics, phone tiles, the vellin service and haptics, in that order.
void ServiceStubs_RegisterTail();
void ExtensionStubs_RegisterFunctions();
