#pragma once
// Shared test helpers.
