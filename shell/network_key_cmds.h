// network_key_cmds.h -- Administration > Network Key: load, save, make,
// default and clear the network key of the document and its configuration.
#pragma once

class CCmdUI;
class CVelkadmDoc;

// Load: the stored key (asking its pass phrase) becomes the configuration's
// key and the one connections use.
void NetKeyLoad(CVelkadmDoc* document);
// Save: to the appliance and/or into the settings, as the user chooses.
void NetKeySave(CVelkadmDoc* document);
// New: a fresh random key for the configuration.
void NetKeyNew(CVelkadmDoc* document);
// Default: the configuration gets no key of its own.
void NetKeyDefault(CVelkadmDoc* document);
// Clear: the next appliance transfer loads the stored key again.
void NetKeyClear(CVelkadmDoc* document);

// Load is offered while a key is stored, Clear once a key was loaded.
void OnUpdateNetKeyLoad(CCmdUI* ui);
void OnUpdateNetKeyClear(const CVelkadmDoc* document, CCmdUI* ui);

// The configuration's key to the appliance (an error box on failure).
bool SendNetworkKeyToAppliance(CVelkadmDoc* document);
// The configuration's key into the settings (an all-zero key removes the
// stored one).
bool StoreNetworkKeyLocally(CVelkadmDoc* document);
